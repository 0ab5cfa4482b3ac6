// Buffered streams over a Windows file handle, with DOS text-mode
// translation (CR LF reads as LF, LF writes as CR LF, Ctrl-Z ends reading).
#include "platform/stream.h"

#include "win32.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "file_handle.h"
#include "file_times.h"
#include "platform/dos_error.h"
#include "platform/drives.h"
#include "system_text.h"

namespace platform {

namespace {

// One buffer serves both reading and writing, in one direction at a time; writing_ tells which.
constexpr size_t kBufferSize = 64 * 1024;
constexpr DWORD kLargestCall = DWORD{1} << 30;
constexpr int kCtrlZ = 0x1A;

// write comes from 'w' (create or empty), update from '+', and text stays true unless 'b' is
// given.
struct OpenMode {
    bool write = false;
    bool update = false;
    bool text = true;
};

// Accepts 'r' or 'w', then at most one '+' and at most one of 'b' or 't', in any order. For
// example, "rb+" means read, update and binary, while "wtt", "a" and "" are rejected.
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

// Reads until size bytes, the end of the file or an error (-1 when nothing
// was read before it).
int64_t ReadFull(HANDLE file, char* buffer, size_t size) {
    size_t done = 0;
    while (done < size) {
        const DWORD ask = static_cast<DWORD>(std::min<size_t>(size - done, kLargestCall));
        DWORD got = 0;
        if (!::ReadFile(file, buffer + done, ask, &got, nullptr)) return -1;
        // Zero bytes read means the end of the file; the count gathered so far is returned.
        if (got == 0) break;
        done += got;
    }
    return static_cast<int64_t>(done);
}

// Either everything is written or the result is false; a call that writes 0 bytes counts as a
// failure.
bool WriteFull(HANDLE file, const char* buffer, size_t size) {
    size_t done = 0;
    while (done < size) {
        const DWORD ask = static_cast<DWORD>(std::min<size_t>(size - done, kLargestCall));
        DWORD put = 0;
        if (!::WriteFile(file, buffer + done, ask, &put, nullptr) || put == 0) return false;
        done += put;
    }
    return true;
}

// Owns the handle and closes it on destruction. pos_ and end_ describe the buffer in whichever
// direction is active.
class HandleStream final : public Stream {
  public:
    HandleStream(HANDLE file, bool text) : file_(file), text_(text), buffer_(kBufferSize) {}
    ~HandleStream() override { Close(); }

    size_t Read(void* out, size_t size) override {
        char* bytes = static_cast<char*>(out);
        size_t done = 0;
        // Text mode goes byte by byte through GetChar, so CR LF pairs and Ctrl-Z are handled the
        // same way as in single-character reads.
        if (text_) {
            while (done < size) {
                const int c = GetChar();
                if (c < 0) break;
                bytes[done++] = static_cast<char>(c);
            }
            return done;
        }
        // Pending writes are flushed before any byte is read.
        if (!StartReading()) return 0;
        while (done < size) {
            if (pos_ == end_) {
                // A large read goes to the file straight away.
                if (size - done >= buffer_.size()) {
                    const int64_t got = ReadFull(file_, bytes + done, size - done);
                    // A failure sets error_; a read of 0 bytes sets eof_; either one stops the
                    // loop with what was copied so far.
                    if (got < 0) error_ = true;
                    if (got <= 0) {
                        if (got == 0) eof_ = true;
                        break;
                    }
                    done += static_cast<size_t>(got);
                    continue;
                }
                // Fill has already set eof_ or error_ when it fails.
                if (!Fill()) break;
            }
            // Copies what the buffer still holds, up to the request: with 10 bytes held at pos_ 4
            // and 20 asked for, take is 6.
            const size_t take = std::min(size - done, end_ - pos_);
            std::memcpy(bytes + done, buffer_.data() + pos_, take);
            pos_ += take;
            done += take;
        }
        return done;
    }

    size_t Write(const void* in, size_t size) override {
        // Returns how many input bytes were taken. In text mode a CR goes before each LF, so
        // "a\nb" buffers 4 bytes and returns 3.
        if (file_ == INVALID_HANDLE_VALUE || !StartWriting()) return 0;
        const char* bytes = static_cast<const char*>(in);
        for (size_t i = 0; i < size; ++i) {
            // If the CR cannot be stored, the LF is not counted either.
            if (text_ && bytes[i] == '\n' && !Put('\r')) return i;
            if (!Put(bytes[i])) return i;
        }
        return size;
    }

    int GetChar() override {
        if (!StartReading()) return -1;
        const int c = RawGet();
        if (c < 0 || !text_) return c;
        if (c == kCtrlZ) {
            --pos_;  // stays the end of the file for every later read
            eof_ = true;
            return -1;
        }
        // A CR followed by LF becomes LF. A lone CR is returned as it is, and the byte after it is
        // stepped back; this works after a refill too, since that byte then sits at index 0.
        if (c == '\r') {
            const int next = RawGet();
            if (next == '\n') return '\n';
            if (next >= 0) --pos_;
        }
        return c;
    }

    bool Seek(int64_t offset, int whence) override {
        // Settle first makes the system position match the logical one, so SEEK_CUR moves from the
        // right place; a successful seek clears eof_.
        if (file_ == INVALID_HANDLE_VALUE || !Settle()) return false;
        LARGE_INTEGER move;
        move.QuadPart = offset;
        // Any whence other than SEEK_SET or SEEK_CUR is treated as SEEK_END.
        const DWORD method = whence == SEEK_SET   ? FILE_BEGIN
                             : whence == SEEK_CUR ? FILE_CURRENT
                                                  : FILE_END;
        if (!::SetFilePointerEx(file_, move, nullptr, method)) return false;
        eof_ = false;
        return true;
    }

    int64_t Tell() override {
        if (file_ == INVALID_HANDLE_VALUE) return -1;
        LARGE_INTEGER zero{}, at{};
        if (!::SetFilePointerEx(file_, zero, &at, FILE_CURRENT)) return -1;
        // While writing, the logical position is the system position plus pending bytes; while
        // reading, it is the system position minus the unread buffered bytes. For example, after a
        // 65536-byte fill with pos_ at 100, the result is 100.
        if (writing_) return at.QuadPart + static_cast<int64_t>(end_);
        return at.QuadPart - static_cast<int64_t>(end_ - pos_);
    }

    int64_t Size() override {
        // Pending writes are flushed first, so they count in the size.
        if (file_ == INVALID_HANDLE_VALUE || !FlushWrites()) return -1;
        LARGE_INTEGER size{};
        if (!::GetFileSizeEx(file_, &size)) return -1;
        return size.QuadPart;
    }

    bool AtEnd() const override { return eof_; }
    bool HasError() const override { return error_; }
    bool Flush() override { return file_ != INVALID_HANDLE_VALUE && FlushWrites(); }

    // A second Close returns kInvalidHandle, so the destructor's Close after an explicit one does
    // nothing.
    DosError Close() override {
        if (file_ == INVALID_HANDLE_VALUE) return DosError::kInvalidHandle;
        // A failed flush reports its recorded error; a close failure is reported only when the
        // flush succeeded.
        DosError result = FlushWrites() ? DosError::kNone : flushError_;
        if (!::CloseHandle(file_) && result == DosError::kNone) result = detail::LastDosError();
        file_ = INVALID_HANDLE_VALUE;
        return result;
    }

    // Bypasses the buffer; only pending writes are flushed first.
    int64_t ReadDirect(void* out, size_t size) override {
        if (file_ == INVALID_HANDLE_VALUE || !FlushWrites()) return -1;
        return ReadFull(file_, static_cast<char*>(out), size);
    }

    int64_t WriteDirect(const void* in, size_t size) override {
        if (file_ == INVALID_HANDLE_VALUE || !FlushWrites()) return -1;
        if (!WriteFull(file_, static_cast<const char*>(in), size)) return -1;
        return static_cast<int64_t>(size);
    }

    // Pending writes are not flushed before the time is read.
    DosError GetDateTime(PackedDateTime& stamp) override {
        if (file_ == INVALID_HANDLE_VALUE) return DosError::kInvalidHandle;
        FILETIME written;
        if (!::GetFileTime(file_, nullptr, nullptr, &written)) return detail::LastDosError();
        stamp = detail::PackFileTime(written);
        return DosError::kNone;
    }

    DosError SetDateTime(PackedDateTime stamp) override {
        if (file_ == INVALID_HANDLE_VALUE) return DosError::kInvalidHandle;
        // Pending output reaches the file before the stamp is set, so no buffered write lands
        // after it.
        if (!FlushWrites()) return flushError_;
        const FILETIME written = detail::FileTimeOfPacked(stamp);
        if (!::SetFileTime(file_, nullptr, nullptr, &written)) return detail::LastDosError();
        return DosError::kNone;
    }

    bool GetIdentity(FileIdentity& identity) override {
        return file_ != INVALID_HANDLE_VALUE && detail::IdentityOfHandle(file_, identity);
    }

    // Windows keeps who may use a file in its folder's inheritable rights; a
    // copy carries only the read-only bit (its attributes), nothing here.
    bool GetAccessRights(uint32_t& rights) override {
        // Always reports no rights; the result only says whether the stream is open.
        rights = 0;
        return file_ != INVALID_HANDLE_VALUE;
    }

  private:
    // Turns a read buffer back into the file position it stands for, or
    // writes pending output.
    bool Settle() {
        if (writing_) return FlushWrites();
        if (end_ != pos_) {
            LARGE_INTEGER back;
            // For example, with 65536 bytes held and 100 used, the pointer moves back 65436, so
            // the system position becomes 100.
            back.QuadPart = -static_cast<int64_t>(end_ - pos_);
            if (!::SetFilePointerEx(file_, back, nullptr, FILE_CURRENT)) return false;
        }
        pos_ = end_ = 0;
        return true;
    }

    bool StartReading() {
        if (file_ == INVALID_HANDLE_VALUE) return false;
        // Going from writing to reading writes the pending bytes; FlushWrites leaves the buffer
        // empty for the first Fill.
        if (writing_ && !FlushWrites()) return false;
        writing_ = false;
        return true;
    }

    bool StartWriting() {
        // Going from reading to writing rewinds the file to the logical position and empties the
        // buffer, so output follows the last byte read.
        if (!writing_) {
            if (!Settle()) return false;
            writing_ = true;
        }
        return true;
    }

    bool Fill() {
        pos_ = end_ = 0;
        const int64_t got = ReadFull(file_, buffer_.data(), buffer_.size());
        if (got < 0) {
            error_ = true;
            return false;
        }
        if (got == 0) {
            eof_ = true;
            return false;
        }
        end_ = static_cast<size_t>(got);
        return true;
    }

    int RawGet() {
        // Bytes come back as 0 to 255, so a 0xFF byte is never taken for the -1 end mark.
        if (pos_ == end_ && !Fill()) return -1;
        return static_cast<unsigned char>(buffer_[pos_++]);
    }

    bool Put(char c) {
        // A full buffer is written out before the next byte is stored.
        if (end_ == buffer_.size() && !FlushWrites()) return false;
        buffer_[end_++] = c;
        return true;
    }

    bool FlushWrites() {
        // Nothing is written while reading or when nothing is pending.
        if (!writing_ || end_ == 0) return true;
        const bool ok = WriteFull(file_, buffer_.data(), end_);
        if (!ok) {
            error_ = true;
            flushError_ = detail::LastDosError();
            // A write that made no progress and set no system error is reported as disk full.
            if (flushError_ == DosError::kNone) flushError_ = DosError::kDiskFull;
        }
        // The buffer is emptied even after a failure, so the bytes that were pending are dropped.
        end_ = pos_ = 0;
        return ok;
    }

    HANDLE file_;
    bool text_;
    std::vector<char> buffer_;
    size_t pos_ = 0;  // reading: next byte of the buffer
    size_t end_ = 0;  // reading: bytes held; writing: bytes pending
    // True while the buffer holds output, false while it holds input.
    bool writing_ = false;
    bool eof_ = false;
    bool error_ = false;
    // Error of the last failed flush, returned by Close and SetDateTime.
    DosError flushError_ = DosError::kNone;
};

}  // namespace

namespace detail {

// The stream takes ownership of the handle and closes it.
std::unique_ptr<Stream> StreamOnHandle(HANDLE file, bool text) {
    return std::make_unique<HandleStream>(file, text);
}

// Volume serial and 64-bit file index together identify a file, so two handles on the same file
// give the same pair.
bool IdentityOfHandle(HANDLE file, FileIdentity& identity) {
    BY_HANDLE_FILE_INFORMATION info;
    if (!::GetFileInformationByHandle(file, &info)) return false;
    identity.volume = info.dwVolumeSerialNumber;
    // For example, a high part of 1 and a low part of 2 give 0x100000002.
    identity.object = (uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
    return true;
}

}  // namespace detail

bool IdentityOf(const ResolvedPath& path, FileIdentity& identity) {
    // Only attribute access is requested, and backup semantics let a directory be opened as well.
    // Without the reparse flag, a link is followed, so the identity is that of its target.
    const HANDLE file = ::CreateFileW(detail::Wide(path.host).c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    const bool ok = detail::IdentityOfHandle(file, identity);
    ::CloseHandle(file);
    return ok;
}

std::unique_ptr<Stream> Stream::Open(std::string_view path, std::string_view mode, DosError* error,
                                     Links links) {
    DosError why = DosError::kNone;
    // A failed resolution passes its own error on.
    const std::optional<ResolvedPath> resolved = ResolvePath(path, &why);
    if (!resolved) {
        if (error != nullptr) *error = why;
        return nullptr;
    }
    return OpenResolved(*resolved, mode, error, links);
}

std::unique_ptr<Stream> Stream::OpenResolved(const ResolvedPath& path, std::string_view mode,
                                             DosError* error, Links links) {
    auto fail = [error](DosError code) -> std::unique_ptr<Stream> {
        if (error != nullptr) *error = code;
        return nullptr;
    };
    if (error != nullptr) *error = DosError::kNone;
    OpenMode parsed;
    if (!ParseMode(mode, parsed)) return fail(DosError::kInvalidParameter);
    // A missing last name is allowed only with 'w', which creates it; "r+" on a missing file gives
    // not found.
    if (path.lastMissing && !parsed.write) return fail(DosError::kFileNotFound);
    const std::wstring wide = detail::Wide(path.host);
    const DWORD kind = ::GetFileAttributesW(wide.c_str());
    // Checks on an existing entry: a directory, a link under kRefuse, or a read-only file opened
    // for writing or update all get access denied.
    if (kind != INVALID_FILE_ATTRIBUTES) {
        if ((kind & FILE_ATTRIBUTE_DIRECTORY) != 0) return fail(DosError::kAccessDenied);
        if (links == Links::kRefuse && (kind & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
            return fail(DosError::kAccessDenied);
        if ((parsed.write || parsed.update) && (kind & FILE_ATTRIBUTE_READONLY) != 0)
            return fail(DosError::kAccessDenied);
    }
    const DWORD access =
        parsed.write || parsed.update ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ;
    // 'w' creates or empties the file, while 'r' and "r+" require it to exist.
    const DWORD disposition = parsed.write ? CREATE_ALWAYS : OPEN_EXISTING;
    DWORD flags = FILE_ATTRIBUTE_NORMAL;
    // Under kRefuse, the link itself is opened rather than its target.
    if (links == Links::kRefuse) flags |= FILE_FLAG_OPEN_REPARSE_POINT;
    const HANDLE file =
        ::CreateFileW(wide.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, disposition, flags, nullptr);
    if (file == INVALID_HANDLE_VALUE) return fail(detail::LastDosError());
    // Consoles, pipes and other non-disk handles are closed and refused.
    if (::GetFileType(file) != FILE_TYPE_DISK) {
        ::CloseHandle(file);
        return fail(DosError::kAccessDenied);
    }
    // Text translation follows the mode: on unless 'b' was given.
    return detail::StreamOnHandle(file, parsed.text);
}

}  // namespace platform
