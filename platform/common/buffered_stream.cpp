// Buffered streams over a file descriptor, with DOS text-mode translation.
#include "platform/stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "beneath.h"
#include "drive_state.h"
#include "host_errors.h"
#include "modification_time.h"
#include "name_index.h"
#include "platform/dos_error.h"
#include "platform/drives.h"
#include "stream_on_descriptor.h"

namespace platform {

namespace {

constexpr size_t kBufferSize = 64 * 1024;
constexpr int kCtrlZ = 0x1A;

struct OpenMode {
    bool write = false;     // "w": create or truncate
    bool update = false;    // "+": the other direction too
    bool text = true;       // "t" (default) or "b"
    bool noFollow = false;  // a link in the last component is refused
};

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

constexpr size_t kLargestCall = size_t{1} << 30;

// read() until size bytes, a short read (end of a regular file) or an error;
// a short read ends it at once, so reaching the end costs no extra call.
ssize_t ReadSome(int fd, char* buffer, size_t size) {
    size_t done = 0;
    while (done < size) {
        const size_t ask = std::min(size - done, kLargestCall);
        const ssize_t n = ::read(fd, buffer + done, ask);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return done > 0 ? static_cast<ssize_t>(done) : -1;
        done += static_cast<size_t>(n);
        if (static_cast<size_t>(n) < ask) break;
    }
    return static_cast<ssize_t>(done);
}

// The direct read of a block: size bytes, fewer only at the end of the file,
// or -1 when any read fails (the bytes before the failure are not reported:
// the block is lost). A disk may deliver the good part of a block before it
// fails the rest, so a short read ends the block only where the file's size
// seen at the open (knownEnd, -1 when not known) says the file ends; anywhere
// else one more read must confirm the end.
ssize_t ReadBlock(int fd, char* buffer, size_t size, int64_t offset, int64_t knownEnd) {
    size_t done = 0;
    while (done < size) {
        const size_t ask = std::min(size - done, kLargestCall);
        const ssize_t n = ::read(fd, buffer + done, ask);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        done += static_cast<size_t>(n);
        if (static_cast<size_t>(n) < ask && offset >= 0 && knownEnd >= 0 &&
            offset + static_cast<int64_t>(done) >= knownEnd)
            break;
    }
    return static_cast<ssize_t>(done);
}

ssize_t WriteFully(int fd, const char* buffer, size_t size, int& err) {
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, buffer + done, std::min(size - done, kLargestCall));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            err = n < 0 ? errno : ENOSPC;
            break;
        }
        done += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

class PosixStream final : public Stream {
  public:
    // mtime: the file's modification time when known from the open, else -1.
    // size: the file's size when known from the open (nothing written yet), else -1.
    PosixStream(int fd, bool canRead, bool canWrite, bool text, std::time_t mtime, int64_t size)
        : fd_(fd),
          canRead_(canRead),
          canWrite_(canWrite),
          text_(text),
          knownMtime_(mtime),
          knownSize_(size) {}
    ~PosixStream() override { Close(); }
    PosixStream(const PosixStream&) = delete;
    PosixStream& operator=(const PosixStream&) = delete;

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
                const ssize_t n = ReadSome(fd_, out + done, size - done);
                if (n < 0) {
                    Fail(errno);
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
            int err = 0;
            const ssize_t n = WriteFully(fd_, in, size, err);
            Advance(n);
            if (err != 0) Fail(err);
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
        if (fd_ < 0) return false;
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
            const off_t at = ::lseek(fd_, static_cast<off_t>(offset), whence);
            if (at < 0) return false;
            offset_ = at;
        }
        eof_ = false;
        return true;
    }

    int64_t Tell() override {
        if (fd_ < 0) return -1;
        const int64_t at = offset_ >= 0 ? offset_ : ::lseek(fd_, 0, SEEK_CUR);
        if (at < 0) return -1;
        offset_ = at;
        if (phase_ == Phase::kReading) return at - static_cast<int64_t>(len_ - pos_);
        if (phase_ == Phase::kWriting) return at + static_cast<int64_t>(len_);
        return at;
    }

    int64_t Size() override {
        if (fd_ < 0) return -1;
        if (knownSize_ >= 0) return knownSize_;
        if (phase_ == Phase::kWriting && !Drain()) return -1;
        struct stat st {};
        if (::fstat(fd_, &st) != 0) return -1;
        return st.st_size;
    }

    bool AtEnd() const override { return eof_; }
    bool HasError() const override { return error_; }

    bool Flush() override {
        if (fd_ < 0) return false;
        if (phase_ == Phase::kWriting) return Drain();
        return !error_;
    }

    uint16_t Close() override {
        if (fd_ < 0) return kDosInvalidHandle;
        uint16_t result = 0;
        if (phase_ == Phase::kWriting && !Drain()) result = DosErrorFromErrno(lastErrno_);
        if (::close(fd_) != 0 && result == 0) result = DosErrorFromErrno(errno);
        fd_ = -1;
        buffer_.reset();
        pos_ = len_ = 0;
        phase_ = Phase::kIdle;
        return result;
    }

    int64_t ReadDirect(void* buffer, size_t size) override {
        if (fd_ < 0 || !canRead_) return -1;
        if (phase_ == Phase::kWriting && !Drain()) return -1;
        if (!Settle()) return -1;
        const ssize_t n = ReadBlock(fd_, static_cast<char*>(buffer), size, offset_, knownSize_);
        if (n < 0) {
            Fail(errno);
            offset_ = -1;
        }
        Advance(n);
        return n;
    }

    int64_t WriteDirect(const void* buffer, size_t size) override {
        if (fd_ < 0 || !canWrite_) return -1;
        // Pending buffered output goes first, so the file keeps the order of writes.
        if (phase_ == Phase::kWriting && !Drain()) return -1;
        if (!Settle()) return -1;
        int err = 0;
        const ssize_t n = WriteFully(fd_, static_cast<const char*>(buffer), size, err);
        Advance(n);
        if (n > 0) knownMtime_ = knownSize_ = -1;
        if (err != 0 && n == 0) return -1;
        return n;
    }

    uint16_t GetDateTime(PackedDateTime& stamp) override {
        if (fd_ < 0) return kDosInvalidHandle;
        if (knownMtime_ < 0) {
            struct stat st {};
            if (::fstat(fd_, &st) != 0) return DosErrorFromErrno(errno);
            stamp = PackTime(st.st_mtime);
        } else {
            stamp = PackTime(knownMtime_);
        }
        return 0;
    }

    uint16_t SetDateTime(PackedDateTime stamp) override {
        if (fd_ < 0) return kDosInvalidHandle;
        if (phase_ == Phase::kWriting && !Drain()) return DosErrorFromErrno(lastErrno_);
        knownMtime_ = -1;
        if (const int err = detail::SetModificationTime(fd_, UnpackTime(stamp)); err != 0)
            return DosErrorFromErrno(err);
        return 0;
    }

    bool GetIdentity(FileIdentity& identity) override {
        struct stat st {};
        if (fd_ < 0 || ::fstat(fd_, &st) != 0) return false;
        identity = {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
        return true;
    }

    bool GetAccessRights(uint32_t& rights) override {
        struct stat st {};
        if (fd_ < 0 || ::fstat(fd_, &st) != 0) return false;
        rights = static_cast<uint32_t>(st.st_mode & 07777);
        return true;
    }

  private:
    enum class Phase { kIdle, kReading, kWriting };

    char* Buffer() {
        if (!buffer_) buffer_ = std::make_unique<char[]>(kBufferSize);
        return buffer_.get();
    }

    // Moves the descriptor to a position Seek left pending.
    bool Settle() {
        if (!seekPending_) return true;
        seekPending_ = false;
        if (::lseek(fd_, static_cast<off_t>(offset_), SEEK_SET) >= 0) return true;
        offset_ = -1;
        return false;
    }

    // Keeps the descriptor's offset known after n bytes moved (n < 0: an error).
    void Advance(ssize_t n) {
        if (offset_ >= 0 && n > 0) offset_ += n;
    }

    void Fail(int err) {
        error_ = true;
        lastErrno_ = err;
    }

    // Like stdio, a stream changes direction only after its buffer is settled;
    // here that happens by itself: pending output is written, unread input is
    // given back to the file position.
    bool EnterRead() {
        if (fd_ < 0 || !canRead_) {
            Fail(EBADF);
            return false;
        }
        if (phase_ == Phase::kWriting && !Drain()) return false;
        phase_ = Phase::kReading;
        return true;
    }

    bool EnterWrite() {
        if (fd_ < 0 || !canWrite_) {
            Fail(EBADF);
            return false;
        }
        if (phase_ == Phase::kReading) {
            if (len_ > pos_) {
                if (!Settle()) return false;
                const off_t at = ::lseek(fd_, -static_cast<off_t>(len_ - pos_), SEEK_CUR);
                if (at < 0) {
                    Fail(errno);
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
            Fail(errno);
            return false;
        }
        const ssize_t n = ReadSome(fd_, Buffer(), kBufferSize);
        if (n < 0) {
            Fail(errno);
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
            Fail(errno);
            len_ = 0;
            return false;
        }
        int err = 0;
        Advance(WriteFully(fd_, buffer_.get(), len_, err));
        len_ = 0;
        if (err != 0) {
            Fail(err);
            return false;
        }
        return true;
    }

    int fd_;
    bool canRead_;
    bool canWrite_;
    bool text_;
    std::unique_ptr<char[]> buffer_;
    size_t pos_ = 0;  // reading: next unread byte
    size_t len_ = 0;  // reading: bytes in the buffer; writing: pending bytes
    Phase phase_ = Phase::kIdle;
    bool eof_ = false;
    bool error_ = false;
    int lastErrno_ = 0;
    int64_t offset_ = 0;        // the descriptor's offset, -1 when not known
    std::time_t knownMtime_;    // from the open while nothing was written, else -1
    int64_t knownSize_;         // likewise
    bool seekPending_ = false;  // offset_ is where the descriptor must go before a transfer
};

// The checks after opening an existing file: only regular files, no writing
// to a read-only one, truncation for "w". Closes fd (-1) when refused.
uint16_t AcceptOpened(int& fd, const OpenMode& mode, std::time_t& mtime, int64_t& size) {
    struct stat st {};
    uint16_t refused = 0;
    if (::fstat(fd, &st) != 0) {
        refused = DosErrorFromErrno(errno);
    } else if (!S_ISREG(st.st_mode)) {
        refused = kDosAccessDenied;  // directories, FIFOs, sockets, devices
    } else if ((mode.write || mode.update) && (st.st_mode & S_IWUSR) == 0) {
        // DOS refuses writing a read-only file, whoever asks.
        refused = kDosAccessDenied;
    } else if (mode.write && ::ftruncate(fd, 0) != 0) {
        refused = DosErrorFromErrno(errno);
    } else if (!mode.write) {
        mtime = st.st_mtime;
        size = st.st_size;
    }
    if (refused != 0) {
        ::close(fd);
        fd = -1;
    }
    return refused;
}

int AccessFlags(const OpenMode& mode) {
    return (mode.update ? O_RDWR : (mode.write ? O_WRONLY : O_RDONLY)) |
           (mode.noFollow ? O_NOFOLLOW : 0);
}

// Opens host; mtime receives the modification time seen at the open (-1 when
// the file was just made).
uint16_t OpenHost(const std::string& host, const OpenMode& mode, int& fd, std::time_t& mtime,
                  int64_t& size) {
    mtime = -1;
    size = -1;
    const int access = AccessFlags(mode);
    bool created = false;
    if (mode.write) {
        // Exclusive create first, so an existing file is checked before it is
        // truncated, and a dangling link is never followed to create a file.
        detail::NameChange change(host);
        fd = ::open(host.c_str(), access | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        created = fd >= 0;
        if (created) change.Added();
        if (fd < 0 && errno == EEXIST) fd = ::open(host.c_str(), access | O_NONBLOCK | O_CLOEXEC);
    } else {
        // O_NONBLOCK: opening a FIFO must not wait for a writer. It changes
        // nothing for regular files, the only kind accepted below.
        fd = ::open(host.c_str(), access | O_NONBLOCK | O_CLOEXEC);
    }
    if (fd < 0) return detail::HostCallError(errno, host);
    if (created) return 0;
    return AcceptOpened(fd, mode, mtime, size);
}

// An existing file named as it is on disk opens with one openat2 below its
// drive's root (links may not lead out of the drive there either). False,
// with nothing opened, whenever that does not find it: the caller then
// resolves the path component by component (other case, new name, links with
// absolute targets) and opens it as before.
bool OpenExisting(std::string_view path, const OpenMode& mode, int& fd, std::time_t& mtime,
                  int64_t& size, uint16_t& err) {
    mtime = -1;
    size = -1;
    uint16_t lexicalError = 0;
    const auto lexical = detail::Lexical(path, lexicalError);
    if (!lexical || lexical->components.empty()) return false;
    const std::string relative = detail::HostRelative(lexical->components);
    fd = detail::OpenBeneath(detail::State(), lexical->drive, relative.c_str(),
                             AccessFlags(mode) | O_NONBLOCK);
    if (fd < 0) return false;
    err = AcceptOpened(fd, mode, mtime, size);
    return true;
}

}  // namespace

namespace detail {

std::unique_ptr<Stream> StreamOnNewFile(int fd) {
    return std::make_unique<PosixStream>(fd, true, true, false, -1, 0);
}

}  // namespace detail

bool IdentityOf(const ResolvedPath& path, FileIdentity& identity) {
    struct stat st {};
    if (::stat(path.host.c_str(), &st) != 0) return false;
    identity = {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
    return true;
}

int64_t Stream::Size() {
    const int64_t position = Tell();
    if (position < 0 || !Seek(0, SEEK_END)) return -1;
    const int64_t size = Tell();
    Seek(position, SEEK_SET);
    return size;
}

std::unique_ptr<Stream> Stream::Open(std::string_view path, std::string_view mode, uint16_t* error,
                                     Links links) {
    uint16_t ignored = 0;
    uint16_t& err = error != nullptr ? *error : ignored;
    OpenMode parsed;
    if (!ParseMode(mode, parsed)) {
        err = kDosInvalidParameter;
        return nullptr;
    }
    parsed.noFollow = links == Links::kRefuse;
    int fd = -1;
    std::time_t mtime = -1;
    int64_t size = -1;
    if (!OpenExisting(path, parsed, fd, mtime, size, err)) {
        const auto resolved = ResolvePath(path, &err);
        if (!resolved) return nullptr;
        return OpenResolved(*resolved, mode, error, links);
    }
    if (err != 0) return nullptr;
    return std::make_unique<PosixStream>(fd, !parsed.write || parsed.update,
                                         parsed.write || parsed.update, parsed.text, mtime,
                                         parsed.write ? 0 : size);
}

std::unique_ptr<Stream> Stream::OpenResolved(const ResolvedPath& path, std::string_view mode,
                                             uint16_t* error, Links links) {
    uint16_t ignored = 0;
    uint16_t& err = error != nullptr ? *error : ignored;
    OpenMode parsed;
    if (!ParseMode(mode, parsed)) {
        err = kDosInvalidParameter;
        return nullptr;
    }
    parsed.noFollow = links == Links::kRefuse;
    if (path.lastMissing && !parsed.write) {
        err = kDosFileNotFound;  // the lookup has just read the directory
        return nullptr;
    }
    int fd = -1;
    std::time_t mtime = -1;
    int64_t size = -1;
    err = OpenHost(path.host, parsed, fd, mtime, size);
    if (err != 0) return nullptr;
    return std::make_unique<PosixStream>(fd, !parsed.write || parsed.update,
                                         parsed.write || parsed.update, parsed.text, mtime,
                                         parsed.write ? 0 : size);
}

}  // namespace platform
