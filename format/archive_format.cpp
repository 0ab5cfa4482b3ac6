/*
 * Checks and writes the installer archive's header and chunk header. A header is accepted only
 * with its magic word, kArchiveVersion, and a flags or kind word other than the rejected value.
 * The byte builders size a buffer first, then FieldWriter lays the fields out in file order
 * through the shared field lists, so the writer, the reader and the size constants agree.
 */
#include "format/archive_format.h"

#include <algorithm>
#include <cstring>

#include "format/little_endian.h"

namespace format {

namespace {

// Lays fields out one after another.
class FieldWriter {
  public:
    explicit FieldWriter(uint8_t* out) : out_(out) {}
    // Exactly four bytes are copied, with no terminating NUL.
    void Magic(const char* magic) {
        std::memcpy(out_, magic, 4);
        out_ += 4;
    }
    void U16(uint16_t v) {
        Put16(out_, v);
        out_ += 2;
    }
    void U32(uint32_t v) {
        Put32(out_, v);
        out_ += 4;
    }
    // One length byte, then the characters without their NUL; "SETUP.EXE" becomes 9 followed by
    // nine characters.
    void Name(const char* name) {
        const size_t length = NameLength(name);
        *out_++ = static_cast<uint8_t>(length);
        std::memcpy(out_, name, length);
        out_ += length;
    }
    // Stops at the first NUL or after kMaxNameLength characters, so the length always fits in the
    // single length byte.
    static size_t NameLength(const char* name) {
        return static_cast<size_t>(std::find(name, name + kMaxNameLength, '\0') - name);
    }

  private:
    uint8_t* out_;
};

}  // namespace

bool HasArchiveMagic(const ArchiveHeader& header) {
    return std::memcmp(header.magic, kArchiveMagic.data(), kArchiveMagic.size()) == 0;
}

bool HasChunkMagic(const ChunkHeader& chunk) {
    return std::memcmp(chunk.magic, kChunkMagic.data(), kChunkMagic.size()) == 0;
}

bool ArchiveHeaderAccepted(const ArchiveHeader& header) {
    return HasArchiveMagic(header) && header.version == kArchiveVersion &&
           header.flags != kArchiveRejectedFlags;
}

bool ChunkHeaderAccepted(const ChunkHeader& chunk) {
    return HasChunkMagic(chunk) && chunk.version == kArchiveVersion &&
           chunk.kind != kChunkRejectedKind;
}

std::vector<uint8_t> ArchiveHeaderBytes(const ArchiveHeader& header) {
    // The buffer is 47 fixed bytes plus the name's characters, 56 for a nine-character name. This
    // must match what Name writes, because FieldWriter does no bounds checking.
    std::vector<uint8_t> out(kArchiveFixedHeaderSize + FieldWriter::NameLength(header.name));
    FieldWriter writer(out.data());
    ArchiveHeaderFields(writer, header);
    return out;
}

std::array<uint8_t, kChunkHeaderSize> ChunkHeaderBytes(const ChunkHeader& chunk) {
    // The 16 chunk bytes are zero-initialised, and every one of them is then written.
    std::array<uint8_t, kChunkHeaderSize> out{};
    FieldWriter writer(out.data());
    ChunkHeaderFields(writer, chunk);
    return out;
}

}  // namespace format
