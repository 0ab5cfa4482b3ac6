/*
 * Builds archive bytes field by field for tests, independently of the packer and reader.
 * HeaderBytes and ChunkBytes write every field little-endian through Put16 and Put32, in a fixed
 * order with reserved fields zeroed, so a test can set one field wrong and join the pieces with
 * Concat. PlainCrc32 and JamCrc compute check values through zlib, and SampleData makes repeatable
 * input from a seed.
 */
#include "archive_bytes.h"

#include <zlib.h>

#include <random>

namespace archive_test {

namespace {

// Writes the low byte first, so 0x0100 is stored as 00 then 01.
void Put16(Bytes& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void Put32(Bytes& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

}  // namespace

// The header is 47 fixed bytes plus the name: 13 before the name (magic, version, two reserved,
// flags, one length byte) and 34 after it.
Bytes HeaderBytes(const HeaderFields& h) {
    Bytes out(h.magic.begin(), h.magic.end());
    Put16(out, h.version);
    Put16(out, 0);
    Put32(out, h.flags);
    out.push_back(static_cast<uint8_t>(h.name.size()));
    out.insert(out.end(), h.name.begin(), h.name.end());
    Put32(out, h.fileSize);
    Put32(out, 0);
    Put32(out, h.attributes);
    Put32(out, h.dateTime);
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, h.checkValue);
    Put16(out, 0);
    Put32(out, 0);
    return out;
}

Bytes ChunkBytes(const ChunkFields& c) {
    Bytes out(c.magic.begin(), c.magic.end());
    Put16(out, c.version);
    Put16(out, 0);
    Put32(out, c.kind);
    // A non-negative override lets the size field disagree with the data that follows.
    Put32(out, c.dataSizeOverride >= 0 ? static_cast<uint32_t>(c.dataSizeOverride)
                                       : static_cast<uint32_t>(c.data.size()));
    out.insert(out.end(), c.data.begin(), c.data.end());
    return out;
}

uint32_t PlainCrc32(const Bytes& data) {
    // crc32(0, Z_NULL, 0) gives zlib's starting value. For empty data PlainCrc32 is 0, so JamCrc
    // is 0xFFFFFFFF.
    return static_cast<uint32_t>(
        crc32(crc32(0L, Z_NULL, 0), data.data(), static_cast<uInt>(data.size())));
}

uint32_t JamCrc(const Bytes& data) {
    return ~PlainCrc32(data);
}

Bytes SampleData(size_t size, uint32_t seed) {
    std::mt19937 rng(seed);
    Bytes out;
    out.reserve(size);
    while (out.size() < size) {
        // About one step in three, once past 64 bytes, copies 3 to 42 bytes from 1 to 60 back.
        // When the distance is shorter than the length, the copy repeats its own output, like an
        // LZ77 match.
        if (rng() % 3 == 0 && out.size() > 64) {
            const size_t back = 1 + rng() % 60, len = 3 + rng() % 40;
            const size_t from = out.size() - back;
            for (size_t i = 0; i < len && out.size() < size; ++i) out.push_back(out[from + i]);
        } else {
            out.push_back(static_cast<uint8_t>('a' + rng() % 26));
        }
    }
    return out;
}

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

}  // namespace archive_test
