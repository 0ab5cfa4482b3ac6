// A stream's file access over a Windows file handle, with the system's errors
// kept as a DOS error.
#include "file_handle.h"

#include <cstdio>

#include "buffered_stream.h"
#include "file_times.h"
#include "system_text.h"

namespace platform::detail {

namespace {

// Wraps one handle for its whole life. Each failing call records a DOS error in lastError_, which
// LastError reports. The handle is closed by Close or, if that never ran, by the destructor.
class HandleFile final : public HostFile {
  public:
    explicit HandleFile(HANDLE file) : file_(file) {}
    ~HandleFile() override {
        if (file_ != INVALID_HANDLE_VALUE) ::CloseHandle(file_);
    }
    HandleFile(const HandleFile&) = delete;
    HandleFile& operator=(const HandleFile&) = delete;

    int64_t Read(char* buffer, size_t size) override {
        DWORD got = 0;
        // A successful call returns the count read, which is 0 at end of file. Only a failed call
        // gives -1.
        if (::ReadFile(file_, buffer, static_cast<DWORD>(size), &got, nullptr)) return got;
        Failed();
        return -1;
    }

    int64_t Write(const char* buffer, size_t size) override {
        DWORD put = 0;
        if (!::WriteFile(file_, buffer, static_cast<DWORD>(size), &put, nullptr)) {
            Failed();
            return -1;
        }
        // A call that succeeds yet writes no bytes counts as a full disk, so the caller sees an
        // error rather than a zero count.
        if (put == 0) {
            lastError_ = DosError::kDiskFull;
            return -1;
        }
        return put;
    }

    int64_t Seek(int64_t offset, int whence) override {
        LARGE_INTEGER move;
        move.QuadPart = offset;
        // Any whence other than SEEK_SET or SEEK_CUR is taken as from the end.
        const DWORD method = whence == SEEK_SET   ? FILE_BEGIN
                             : whence == SEEK_CUR ? FILE_CURRENT
                                                  : FILE_END;
        LARGE_INTEGER at{};
        if (!::SetFilePointerEx(file_, move, &at, method)) {
            Failed();
            return -1;
        }
        // The new position, counted from the file's start, comes back through at.
        return at.QuadPart;
    }

    int64_t Size() override {
        LARGE_INTEGER size{};
        if (!::GetFileSizeEx(file_, &size)) {
            Failed();
            return -1;
        }
        return size.QuadPart;
    }

    bool GetModificationTime(std::time_t& when) override {
        FILETIME written;
        if (!::GetFileTime(file_, nullptr, nullptr, &written)) {
            Failed();
            return false;
        }
        // Rounded down to whole seconds, so the sub-second part of the write time is dropped.
        when = TimeOfFileTime(written);
        return true;
    }

    bool SetModificationTime(std::time_t when) override {
        // Only the last-write time is set. The null creation and access pointers leave those times
        // as they were.
        const FILETIME written = FileTimeOfTime(when);
        if (::SetFileTime(file_, nullptr, nullptr, &written)) return true;
        Failed();
        return false;
    }

    // The volume serial number and the file index.
    bool GetIdentity(FileIdentity& identity) override {
        if (IdentityOfHandle(file_, identity)) return true;
        Failed();
        return false;
    }

    // Windows keeps who may use a file in its folder's inheritable rights; a
    // copy carries only the read-only bit (its attributes), nothing here.
    bool GetAccessRights(uint32_t& rights) override {
        rights = 0;
        return true;
    }

    DosError Close() override {
        const HANDLE file = file_;
        // The handle is marked closed before CloseHandle, so the destructor never closes it a
        // second time, even when this close fails.
        file_ = INVALID_HANDLE_VALUE;
        if (!::CloseHandle(file)) return LastDosError();
        return DosError::kNone;
    }

    DosError LastError() const override { return lastError_; }

  private:
    // A failed call that left no error code still failed.
    void Failed() {
        lastError_ = LastDosError();
        if (lastError_ == DosError::kNone) lastError_ = DosError::kGeneralFailure;
    }

    HANDLE file_;
    DosError lastError_ = DosError::kNone;
};

}  // namespace

std::unique_ptr<HostFile> HandleFileOf(HANDLE file) {
    return std::make_unique<HandleFile>(file);
}

std::unique_ptr<Stream> StreamOnNewFile(HANDLE file) {
    // The handle goes into a HandleFile first, so the buffered stream owns it through that object
    // and closes it in the end.
    return MakeBufferedStream(HandleFileOf(file), true, true, false, -1, 0);
}

bool IdentityOfHandle(HANDLE file, FileIdentity& identity) {
    BY_HANDLE_FILE_INFORMATION info;
    if (!::GetFileInformationByHandle(file, &info)) return false;
    identity.volume = info.dwVolumeSerialNumber;
    // The two halves of the file index join into one 64-bit value. With the volume serial, it
    // tells whether two handles reach the same file.
    identity.object = (uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
    return true;
}

}  // namespace platform::detail
