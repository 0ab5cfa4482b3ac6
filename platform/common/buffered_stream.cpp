// Buffered streams over a host file, with DOS text-mode translation.
#include "buffered_stream.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/dos_error.h"

namespace platform {

namespace detail {

bool ParseMode(std::string_view text, OpenMode& mode) {
    if (text.empty() || (text[0] != 'r' && text[0] != 'w')) return false;
    mode.write = text[0] == 'w';
    bool plus = false;
    bool kind = false;
    for (char c : text.substr(1)) {
        if (c == '+' && !plus) {
            plus = mode.update = true;
        } else if ((c == 'b' || c == 't') && !kind) {
            kind = true;
            mode.text = c == 't';
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace detail

namespace {

constexpr size_t kBufferSize = 64 * 1024;
// The most one system call moves (a 32-bit count must hold it).
constexpr size_t kLargestCall = size_t{1} << 30;
constexpr int kCtrlZ = 0x1A;

class BufferedStream final : public Stream {
  public:
    // mtime: the file's modification time when known from the open, else -1.
    // size: the file's size when known from the open (nothing written yet), else -1.
    BufferedStream(std::unique_ptr<detail::HostFile> file, bool canRead, bool canWrite, bool text,
                   std::time_t mtime, int64_t size)
        : file_(std::move(file)),
          canRead_(canRead),
          canWrite_(canWrite),
          text_(text),
          knownMtime_(mtime),
          knownSize_(size) {}
    ~BufferedStream() override { Close(); }
    BufferedStream(const BufferedStream&) = delete;
    BufferedStream& operator=(const BufferedStream&) = delete;

    size_t Read(void* buffer, size_t size) override {
        if (!EnterRead()) return 0;
        char* out = static_cast<char*>(buffer);
        if (text_) {
            size_t done = 0;
            while (done < size) {
                const int c = TextGet();
                if (c < 0) break;
                out[done++] = static_cast<char>(c);
            }
            return done;
        }
        size_t done = 0;
        while (done < size) {
            if (pos_ < len_) {
                const size_t n = std::min(size - done, len_ - pos_);
                std::memcpy(out + done, buffer_.get() + pos_, n);
                pos_ += n;
                done += n;
                continue;
            }
            if (eof_) break;
            if (size - done >= kBufferSize) {
                // Large reads go straight to the caller's memory.
                if (!Settle()) break;
                const int64_t n = ReadSome(out + done, size - done);
                if (n < 0) {
                    Fail();
                    offset_ = -1;
                    break;
                }
                if (static_cast<size_t>(n) < size - done) eof_ = true;
                Advance(n);
                done += static_cast<size_t>(n);
                continue;
            }
            if (!Fill()) break;
        }
        return done;
    }

    size_t Write(const void* buffer, size_t size) override {
        if (!EnterWrite()) return 0;
        const char* in = static_cast<const char*>(buffer);
        if (text_) {
            for (size_t done = 0; done < size; ++done) {
                if (in[done] == '\n' && !Put('\r')) return done;
                if (!Put(in[done])) return done;
            }
            return size;
        }
        if (size >= kBufferSize) {
            if (!Drain() || !Settle()) return 0;
            const int64_t n = WriteAll(in, size);
            Advance(n);
            if (static_cast<size_t>(n) < size) Fail();
            return static_cast<size_t>(n);
        }
        if (len_ + size > kBufferSize && !Drain()) return 0;
        std::memcpy(Buffer() + len_, in, size);
        len_ += size;
        return size;
    }

    int GetChar() override {
        if (!EnterRead()) return -1;
        return text_ ? TextGet() : RawGet();
    }

    bool Seek(int64_t offset, int whence) override {
        if (!file_) return false;
        if (phase_ == Phase::kWriting && !Drain()) return false;
        if (phase_ == Phase::kReading && whence == SEEK_CUR)
            offset -= static_cast<int64_t>(len_ - pos_);
        pos_ = len_ = 0;
        phase_ = Phase::kIdle;
        // Where the file already stands (a rewind of a fresh stream, say) no call is needed.
        const bool stay = offset_ >= 0 && ((whence == SEEK_SET && offset == offset_) ||
                                           (whence == SEEK_CUR && offset == 0));
        if (!stay && whence == SEEK_SET && offset >= 0) {
            // A regular file takes any such position: the call is left to
            // the next transfer, and a stream closed first never makes it.
            offset_ = offset;
            seekPending_ = true;
        } else if (!stay) {
            if (!Settle()) return false;
            const int64_t at = file_->Seek(offset, whence);
            if (at < 0) return false;
            offset_ = at;
        }
        eof_ = false;
        return true;
    }

    int64_t Tell() override {
        if (!file_) return -1;
        const int64_t at = offset_ >= 0 ? offset_ : file_->Seek(0, SEEK_CUR);
        if (at < 0) return -1;
        offset_ = at;
        if (phase_ == Phase::kReading) return at - static_cast<int64_t>(len_ - pos_);
        if (phase_ == Phase::kWriting) return at + static_cast<int64_t>(len_);
        return at;
    }

    int64_t Size() override {
        if (!file_) return -1;
        if (knownSize_ >= 0) return knownSize_;
        if (phase_ == Phase::kWriting && !Drain()) return -1;
        return file_->Size();
    }

    bool AtEnd() const override { return eof_; }
    bool HasError() const override { return error_; }

    bool Flush() override {
        if (!file_) return false;
        if (phase_ == Phase::kWriting) return Drain();
        return !error_;
    }

    DosError Close() override {
        if (!file_) return DosError::kInvalidHandle;
        DosError result = DosError::kNone;
        if (phase_ == Phase::kWriting && !Drain()) result = lastError_;
        const DosError closed = file_->Close();
        if (result == DosError::kNone) result = closed;
        file_.reset();
        buffer_.reset();
        pos_ = len_ = 0;
        phase_ = Phase::kIdle;
        return result;
    }

    int64_t ReadDirect(void* buffer, size_t size) override {
        if (!file_ || !canRead_) return -1;
        if (phase_ == Phase::kWriting && !Drain()) return -1;
        if (!Settle()) return -1;
        const int64_t n = ReadBlock(static_cast<char*>(buffer), size, offset_, knownSize_);
        if (n < 0) {
            Fail();
            offset_ = -1;
        }
        Advance(n);
        return n;
    }

    int64_t WriteDirect(const void* buffer, size_t size) override {
        if (!file_ || !canWrite_) return -1;
        // Pending buffered output goes first, so the file keeps the order of writes.
        if (phase_ == Phase::kWriting && !Drain()) return -1;
        if (!Settle()) return -1;
        const int64_t n = WriteAll(static_cast<const char*>(buffer), size);
        Advance(n);
        if (n > 0) knownMtime_ = knownSize_ = -1;
        if (n == 0 && size > 0) return -1;
        return n;
    }

    DosError GetDateTime(PackedDateTime& stamp) override {
        if (!file_) return DosError::kInvalidHandle;
        if (knownMtime_ < 0) {
            std::time_t mtime = 0;
            if (!file_->GetModificationTime(mtime)) return file_->LastError();
            stamp = PackTime(mtime);
        } else {
            stamp = PackTime(knownMtime_);
        }
        return DosError::kNone;
    }

    DosError SetDateTime(PackedDateTime stamp) override {
        if (!file_) return DosError::kInvalidHandle;
        if (phase_ == Phase::kWriting && !Drain()) return lastError_;
        knownMtime_ = -1;
        if (!file_->SetModificationTime(UnpackTime(stamp))) return file_->LastError();
        return DosError::kNone;
    }

    bool GetIdentity(FileIdentity& identity) override {
        return file_ && file_->GetIdentity(identity);
    }

    bool GetAccessRights(uint32_t& rights) override {
        return file_ && file_->GetAccessRights(rights);
    }

    bool GetState(OpenFileState& state) override {
        if (!file_) return false;
        if (phase_ == Phase::kWriting && !Drain()) return false;
        return file_->GetState(state);
    }

  private:
    enum class Phase { kIdle, kReading, kWriting };

    char* Buffer() {
        if (!buffer_) buffer_ = std::make_unique<char[]>(kBufferSize);
        return buffer_.get();
    }

    // Reads until size bytes, a short read (the end of a regular file) or an
    // error; -1 when the error came before any byte. A short read ends it at
    // once, so reaching the end costs no extra call.
    int64_t ReadSome(char* buffer, size_t size) {
        size_t done = 0;
        while (done < size) {
            const size_t ask = std::min(size - done, kLargestCall);
            const int64_t n = file_->Read(buffer + done, ask);
            if (n < 0) return done > 0 ? static_cast<int64_t>(done) : -1;
            done += static_cast<size_t>(n);
            if (static_cast<size_t>(n) < ask) break;
        }
        return static_cast<int64_t>(done);
    }

    // Reads a whole block: size bytes, fewer only at the end of the file, -1
    // when any read fails (a disk may deliver the good part of a block before
    // it fails the rest: those bytes are not reported). A short read ends the
    // block only where knownEnd (the size seen at the open, -1 when not known)
    // says the file ends, given offset (the file's position, -1 when not
    // known); elsewhere one more read must confirm the end.
    int64_t ReadBlock(char* buffer, size_t size, int64_t offset, int64_t knownEnd) {
        size_t done = 0;
        while (done < size) {
            const size_t ask = std::min(size - done, kLargestCall);
            const int64_t n = file_->Read(buffer + done, ask);
            if (n < 0) return -1;
            if (n == 0) break;
            done += static_cast<size_t>(n);
            if (static_cast<size_t>(n) < ask && offset >= 0 && knownEnd >= 0 &&
                offset + static_cast<int64_t>(done) >= knownEnd)
                break;
        }
        return static_cast<int64_t>(done);
    }

    // Writes until size bytes or an error; returns the bytes written.
    int64_t WriteAll(const char* buffer, size_t size) {
        size_t done = 0;
        while (done < size) {
            const int64_t n = file_->Write(buffer + done, std::min(size - done, kLargestCall));
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        return static_cast<int64_t>(done);
    }

    // Moves the file to a position Seek left pending.
    bool Settle() {
        if (!seekPending_) return true;
        seekPending_ = false;
        if (file_->Seek(offset_, SEEK_SET) >= 0) return true;
        offset_ = -1;
        return false;
    }

    // Keeps the file's offset known after n bytes moved (n < 0: an error).
    void Advance(int64_t n) {
        if (offset_ >= 0 && n > 0) offset_ += n;
    }

    void Fail(DosError error) {
        error_ = true;
        lastError_ = error;
    }

    // Fails with the file's own latest error.
    void Fail() { Fail(file_->LastError()); }

    // Like stdio, a stream changes direction only after its buffer is settled;
    // here that happens by itself: pending output is written, unread input is
    // given back to the file position.
    bool EnterRead() {
        if (!file_ || !canRead_) {
            Fail(DosError::kInvalidHandle);
            return false;
        }
        if (phase_ == Phase::kWriting && !Drain()) return false;
        phase_ = Phase::kReading;
        return true;
    }

    bool EnterWrite() {
        if (!file_ || !canWrite_) {
            Fail(DosError::kInvalidHandle);
            return false;
        }
        if (phase_ == Phase::kReading) {
            if (len_ > pos_) {
                if (!Settle()) return false;
                const int64_t at = file_->Seek(-static_cast<int64_t>(len_ - pos_), SEEK_CUR);
                if (at < 0) {
                    Fail();
                    offset_ = -1;
                    return false;
                }
                offset_ = at;
            }
            pos_ = len_ = 0;
            eof_ = false;
        }
        phase_ = Phase::kWriting;
        knownMtime_ = knownSize_ = -1;
        return true;
    }

    bool Fill() {
        if (eof_) return false;
        if (!Settle()) {
            Fail();
            return false;
        }
        const int64_t n = ReadSome(Buffer(), kBufferSize);
        if (n < 0) {
            Fail();
            offset_ = -1;
            return false;
        }
        Advance(n);
        pos_ = 0;
        len_ = static_cast<size_t>(n);
        if (n == 0) eof_ = true;
        return n > 0;
    }

    int RawGet() {
        if (pos_ >= len_ && !Fill()) return -1;
        return static_cast<unsigned char>(buffer_[pos_++]);
    }

    // CR LF reads as LF; Ctrl-Z ends the file and stays unread.
    int TextGet() {
        if (eof_ && pos_ >= len_) return -1;
        const int c = RawGet();
        if (c == kCtrlZ) {
            --pos_;
            eof_ = true;
            return -1;
        }
        if (c == '\r') {
            if (pos_ >= len_) Fill();
            if (pos_ < len_ && buffer_[pos_] == '\n') {
                ++pos_;
                return '\n';
            }
        }
        return c;
    }

    bool Put(char c) {
        if (len_ == kBufferSize && !Drain()) return false;
        Buffer()[len_++] = c;
        return true;
    }

    // Writes out pending output. On failure the pending bytes are dropped and
    // the error is kept for Close.
    bool Drain() {
        if (len_ == 0) return true;
        if (!Settle()) {
            Fail();
            len_ = 0;
            return false;
        }
        const int64_t n = WriteAll(buffer_.get(), len_);
        Advance(n);
        const bool whole = static_cast<size_t>(n) == len_;
        len_ = 0;
        if (!whole) {
            Fail();
            return false;
        }
        return true;
    }

    std::unique_ptr<detail::HostFile> file_;  // null once closed
    bool canRead_;
    bool canWrite_;
    bool text_;
    std::unique_ptr<char[]> buffer_;
    size_t pos_ = 0;  // reading: next unread byte
    size_t len_ = 0;  // reading: bytes in the buffer; writing: pending bytes
    Phase phase_ = Phase::kIdle;
    bool eof_ = false;
    bool error_ = false;
    DosError lastError_ = DosError::kNone;
    int64_t offset_ = 0;        // the file's offset, -1 when not known
    std::time_t knownMtime_;    // from the open while nothing was written, else -1
    int64_t knownSize_;         // likewise
    bool seekPending_ = false;  // offset_ is where the file must go before a transfer
};

}  // namespace

namespace detail {

std::unique_ptr<Stream> MakeBufferedStream(std::unique_ptr<HostFile> file, bool canRead,
                                           bool canWrite, bool text, std::time_t knownMtime,
                                           int64_t knownSize) {
    return std::make_unique<BufferedStream>(std::move(file), canRead, canWrite, text, knownMtime,
                                            knownSize);
}

}  // namespace detail

int64_t Stream::Size() {
    const int64_t position = Tell();
    if (position < 0 || !Seek(0, SEEK_END)) return -1;
    const int64_t size = Tell();
    Seek(position, SEEK_SET);
    return size;
}

}  // namespace platform
