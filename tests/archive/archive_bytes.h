// Archives built byte by byte, for tests that need one field wrong.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace archive_test {

using Bytes = std::vector<uint8_t>;

struct HeaderFields {
    std::string magic = "ARCV";
    uint16_t version = 0x0100;
    uint32_t flags = 0;
    std::string name = "DATA.BIN";
    uint32_t fileSize = 0;
    uint32_t attributes = 0x20;
    uint32_t dateTime = 0;  // date word high, time word low
    uint32_t checkValue = 0xFFFFFFFFu;
};

struct ChunkFields {
    uint32_t kind = 0;
    Bytes data;
    std::string magic = "CHNK";
    uint16_t version = 0x0100;
    // When set, the data size field says this instead of data.size().
    int64_t dataSizeOverride = -1;
};

Bytes HeaderBytes(const HeaderFields& header);
Bytes ChunkBytes(const ChunkFields& chunk);

// The check value an archive records for data: the complement of the usual
// CRC-32, computed independently of the reader (with zlib).
uint32_t JamCrc(const Bytes& data);
uint32_t PlainCrc32(const Bytes& data);

// Pseudo-random bytes that compress a little (repeated runs mixed with noise).
Bytes SampleData(size_t size, uint32_t seed);

Bytes Concat(std::initializer_list<Bytes> parts);

}  // namespace archive_test
