// The header readers: one DosRead per field, in file order, little-endian.
#include <cstring>

#include "bootstrap/archive.h"

namespace bootstrap {

namespace {

// Reads fields one after another and remembers whether every one arrived whole.
// After a failed or short read it reads nothing more, so LastDosError stays as
// that read left it and the fields behind it stay zero.
class FieldReader {
  public:
    explicit FieldReader(DosHandle handle) : handle_(handle) {}

    void Bytes(void* out, uint16_t count) {
        if (!complete_) return;
        const int32_t n = DosRead(handle_, out, count);
        if (n != count) complete_ = false;
    }
    void U8(uint8_t& out) { Bytes(&out, 1); }
    void U16(uint16_t& out) {
        uint8_t b[2] = {};
        Bytes(b, 2);
        out = static_cast<uint16_t>(b[0] | b[1] << 8);
    }
    void U32(uint32_t& out) {
        uint8_t b[4] = {};
        Bytes(b, 4);
        out = static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
              static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24;
    }
    bool complete() const { return complete_; }

  private:
    DosHandle handle_;
    bool complete_ = true;
};

}  // namespace

int16_t ReadArchiveHeader(DosHandle archive, ArchiveHeader& header, bool* complete) {
    std::memset(&header, 0, sizeof header);
    FieldReader in(archive);
    in.Bytes(header.magic, sizeof header.magic);
    in.U16(header.version);
    in.U16(header.secondWord);
    in.U32(header.flags);
    uint8_t nameLength = 0;
    in.U8(nameLength);
    if (nameLength > 0) in.Bytes(header.name, nameLength);
    header.name[nameLength] = '\0';
    in.U32(header.fileSize);
    in.U32(header.secondValue);
    in.U32(header.attributes);
    in.U32(header.dateTime);
    in.U32(header.fifthValue);
    in.U32(header.sixthValue);
    in.U32(header.checkValue);
    in.U16(header.trailingWord);
    in.U32(header.trailingValue);
    if (complete != nullptr) *complete = in.complete();
    return LastDosError;
}

int16_t ReadChunkHeader(DosHandle archive, ChunkHeader& chunk, bool* complete) {
    std::memset(&chunk, 0, sizeof chunk);
    FieldReader in(archive);
    in.Bytes(chunk.magic, sizeof chunk.magic);
    in.U16(chunk.version);
    in.U16(chunk.secondWord);
    in.U32(chunk.kind);
    in.U32(chunk.dataSize);
    if (complete != nullptr) *complete = in.complete();
    return LastDosError;
}

}  // namespace bootstrap
