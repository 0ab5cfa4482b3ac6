// The header readers: one DosRead per field, in the format's field order.
#include <cstring>

#include "bootstrap/archive.h"
#include "format/little_endian.h"

namespace bootstrap {

namespace {

// Reads fields one after another and remembers whether every one arrived whole.
// After a failed or short read it reads nothing more, so the fields behind it
// stay zero and a failed read's cause is kept.
class FieldReader {
  public:
    explicit FieldReader(DosHandle handle) : handle_(handle) {}

    void Bytes(void* out, uint16_t count) {
        if (!complete_) return;
        const DosResult<uint16_t> read = DosRead(handle_, out, count);
        if (!read.Ok()) result_ = ExtractResult::FromCause(read.cause);
        if (!read.Ok() || read.value != count) complete_ = false;
    }
    void Magic(char* out) { Bytes(out, 4); }
    void U16(uint16_t& out) {
        uint8_t b[2] = {};
        Bytes(b, 2);
        out = format::Get16(b);
    }
    void U32(uint32_t& out) {
        uint8_t b[4] = {};
        Bytes(b, 4);
        out = format::Get32(b);
    }
    // A length byte, that many characters, and a NUL behind them.
    void Name(char* out) {
        uint8_t length = 0;
        Bytes(&length, 1);
        if (length > 0) Bytes(out, length);
        out[length] = '\0';
    }
    bool complete() const { return complete_; }
    const ExtractResult& result() const { return result_; }

  private:
    DosHandle handle_;
    bool complete_ = true;
    ExtractResult result_;
};

}  // namespace

ExtractResult ReadArchiveHeader(DosHandle archive, ArchiveHeader& header, bool* complete) {
    std::memset(&header, 0, sizeof header);
    FieldReader in(archive);
    format::ArchiveHeaderFields(in, header);
    if (complete != nullptr) *complete = in.complete();
    return in.result();
}

ExtractResult ReadChunkHeader(DosHandle archive, ChunkHeader& chunk, bool* complete) {
    std::memset(&chunk, 0, sizeof chunk);
    FieldReader in(archive);
    format::ChunkHeaderFields(in, chunk);
    if (complete != nullptr) *complete = in.complete();
    return in.result();
}

}  // namespace bootstrap
