// The installer archive's layout, one definition for the reader and the
// writer: a header ("ARCV") at the start of the first volume file, then chunks
// ("CHNK") of stored or LZHUF-compressed data, possibly over several volume
// files. Every field is little-endian; the header records the file's name,
// size, date, time, attribute byte and CRC-32 check value.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace format {

inline constexpr std::array<char, 4> kArchiveMagic = {'A', 'R', 'C', 'V'};
inline constexpr std::array<char, 4> kChunkMagic = {'C', 'H', 'N', 'K'};
inline constexpr uint16_t kArchiveVersion = 0x0100;
inline constexpr uint32_t kArchiveCompressed = 0x40;  // flags bit: every chunk is LZHUF
inline constexpr uint32_t kArchiveRejectedFlags = 0xFFFFFFFFu;
inline constexpr uint32_t kChunkRejectedKind = 0xFFFFFFFFu;
inline constexpr size_t kMaxNameLength = 255;

// Chunk kinds: 0 and 3 end the archive, 1 and 2 end the volume file, any other
// value (except the rejected 0xFFFFFFFF) is followed by another chunk.
constexpr bool IsArchiveEndKind(uint32_t kind) {
    return kind == 0 || kind == 3;
}
constexpr bool IsVolumeEndKind(uint32_t kind) {
    return kind == 1 || kind == 2;
}

// The archive header in file order. The name is stored as a length byte and
// that many characters; here it ends with a NUL. During an extraction
// checkValue holds the running CRC register.
struct ArchiveHeader {
    char magic[4];
    uint16_t version;
    uint16_t secondWord;
    uint32_t flags;
    char name[kMaxNameLength + 1];
    uint32_t fileSize;
    uint32_t secondValue;
    uint32_t attributes;  // low byte: the attribute byte
    uint32_t dateTime;    // date word high, time word low
    uint32_t fifthValue;
    uint32_t sixthValue;
    uint32_t checkValue;
    uint16_t trailingWord;
    uint32_t trailingValue;
};

struct ChunkHeader {
    char magic[4];
    uint16_t version;
    uint16_t secondWord;
    uint32_t kind;
    uint32_t dataSize;
};

// The fields in file order, handed to a visitor with Magic(char*), U16, U32
// and Name(char*) members: the reader fills a record through it, the writer
// lays one out, and the sizes below are counted from it.
template <class Fields, class Header>
constexpr void ArchiveHeaderFields(Fields& f, Header&& h) {
    f.Magic(h.magic);
    f.U16(h.version);
    f.U16(h.secondWord);
    f.U32(h.flags);
    f.Name(h.name);
    f.U32(h.fileSize);
    f.U32(h.secondValue);
    f.U32(h.attributes);
    f.U32(h.dateTime);
    f.U32(h.fifthValue);
    f.U32(h.sixthValue);
    f.U32(h.checkValue);
    f.U16(h.trailingWord);
    f.U32(h.trailingValue);
}

template <class Fields, class Header>
constexpr void ChunkHeaderFields(Fields& f, Header&& c) {
    f.Magic(c.magic);
    f.U16(c.version);
    f.U16(c.secondWord);
    f.U32(c.kind);
    f.U32(c.dataSize);
}

namespace detail {
// Counts the bytes of the fields, an empty name taking its length byte only.
struct FieldSize {
    uint32_t bytes = 0;
    constexpr void Magic(const char*) { bytes += 4; }
    constexpr void U16(const uint16_t&) { bytes += 2; }
    constexpr void U32(const uint32_t&) { bytes += 4; }
    constexpr void Name(const char*) { bytes += 1; }
};
}  // namespace detail

// The archive header without its name's characters (47), and a chunk header (16).
inline constexpr uint32_t kArchiveFixedHeaderSize = [] {
    detail::FieldSize size;
    ArchiveHeaderFields(size, ArchiveHeader{});
    return size.bytes;
}();
inline constexpr uint32_t kChunkHeaderSize = [] {
    detail::FieldSize size;
    ChunkHeaderFields(size, ChunkHeader{});
    return size.bytes;
}();
static_assert(kArchiveFixedHeaderSize == 47 && kChunkHeaderSize == 16);

// What a reader takes for a header: the magic word, this version, and flags
// or a kind other than the rejected value.
bool ArchiveHeaderAccepted(const ArchiveHeader& header);
bool ChunkHeaderAccepted(const ChunkHeader& chunk);
bool HasArchiveMagic(const ArchiveHeader& header);
bool HasChunkMagic(const ChunkHeader& chunk);

// The header's bytes as the writer lays them out: the name up to its NUL (at
// most kMaxNameLength characters).
std::vector<uint8_t> ArchiveHeaderBytes(const ArchiveHeader& header);
std::array<uint8_t, kChunkHeaderSize> ChunkHeaderBytes(const ChunkHeader& chunk);

}  // namespace format
