#include "platform/native_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "errno_mapping.h"
#include "modification_time.h"
#include "platform/dos_error.h"
#include "platform/packed_date.h"

namespace platform {

namespace {

// On this system a FileHandle holds a file descriptor.
int Fd(FileHandle handle) noexcept {
    return static_cast<int>(handle.Value());
}

DosError LastError() noexcept {
    return DosErrorFromErrno(errno);
}

// Opens without blocking (a FIFO with no writer would wait for ever), then
// keeps only regular files: a directory, FIFO or device is refused with 5.
DosError OpenRegular(const char* path, int flags, mode_t mode, FileHandle& handle) noexcept {
    int fd;
    do {
        fd = ::open(path, flags | O_NONBLOCK | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return errno == ENXIO ? DosError::kAccessDenied : LastError();
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const DosError error = st.st_mode != 0 ? DosError::kAccessDenied : LastError();
        ::close(fd);
        return error;
    }
    const int status = ::fcntl(fd, F_GETFL);
    if (status >= 0) ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
    handle = FileHandle::FromValue(fd);
    return DosError::kNone;
}

}  // namespace

DosError NativeOpen(const char* path, uint16_t accessMode, FileHandle& handle) noexcept {
    handle = FileHandle();
    int flags = 0;
    switch (accessMode & 0x07u) {
        case 0:
            flags |= O_RDONLY;
            break;
        case 1:
            flags |= O_WRONLY;
            break;
        case 2:
            flags |= O_RDWR;
            break;
        default:
            return DosError::kInvalidAccessCode;
    }
    if (path == nullptr || *path == '\0') return DosError::kFileNotFound;
    return OpenRegular(path, flags, 0, handle);
}

DosError NativeCreate(const char* path, uint8_t attribute, FileHandle& handle) noexcept {
    handle = FileHandle();
    if (path == nullptr || *path == '\0') return DosError::kPathNotFound;
    // O_TRUNC is left for after the check, so a FIFO or device is never
    // written to; the read-only bit applies to new files only.
    const mode_t mode = (attribute & 0x01u) ? 0444 : 0666;
    const DosError error = OpenRegular(path, O_RDWR | O_CREAT, mode, handle);
    if (error != DosError::kNone) return error;
    if (::ftruncate(Fd(handle), 0) != 0) {
        const DosError truncateError = LastError();
        ::close(Fd(handle));
        handle = FileHandle();
        return truncateError;
    }
    return DosError::kNone;
}

DosError NativeCreateNew(const char* path, FileHandle& handle) noexcept {
    handle = FileHandle();
    if (path == nullptr || *path == '\0') return DosError::kPathNotFound;
    int fd;
    do {
        // O_EXCL refuses any existing name, a symbolic link (even a dangling
        // one) included, so nothing is ever written through a planted link.
        fd = ::open(path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return LastError();
    handle = FileHandle::FromValue(fd);
    return DosError::kNone;
}

DosError NativeClose(FileHandle handle) noexcept {
    // close() is not retried on EINTR: the descriptor is released either way.
    if (::close(Fd(handle)) != 0 && errno != EINTR) return LastError();
    return DosError::kNone;
}

DosError NativeRead(FileHandle handle, void* buffer, uint32_t& count) noexcept {
    auto* out = static_cast<unsigned char*>(buffer);
    uint32_t done = 0;
    // Regular files return everything asked for up to the end; pipes and
    // terminals may return less, so keep reading until the end or the count.
    while (done < count) {
        const ssize_t n = ::read(Fd(handle), out + done, count - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (done > 0) break;
            count = 0;
            return LastError();
        }
        if (n == 0) break;
        done += static_cast<uint32_t>(n);
    }
    count = done;
    return DosError::kNone;
}

DosError NativeWrite(FileHandle handle, const void* buffer, uint32_t& count) noexcept {
    const auto* in = static_cast<const unsigned char*>(buffer);
    uint32_t done = 0;
    while (done < count) {
        const ssize_t n = ::write(Fd(handle), in + done, count - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno == ENOSPC || errno == EDQUOT || done > 0) break;  // short write
            count = 0;
            return LastError();
        }
        if (n == 0) break;
        done += static_cast<uint32_t>(n);
    }
    count = done;
    return DosError::kNone;
}

DosError NativeWriteAt(FileHandle handle, uint64_t offset, const void* buffer,
                       uint32_t count) noexcept {
    const auto* in = static_cast<const unsigned char*>(buffer);
    uint32_t done = 0;
    while (done < count) {
        const ssize_t n =
            ::pwrite(Fd(handle), in + done, count - done, static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return LastError();
        }
        if (n == 0) return DosError::kDiskFull;
        done += static_cast<uint32_t>(n);
    }
    return DosError::kNone;
}

DosError NativeDelete(const char* path) noexcept {
    if (path == nullptr || *path == '\0') return DosError::kFileNotFound;
    if (::unlink(path) != 0) return LastError();
    return DosError::kNone;
}

DosError NativeFileSize(FileHandle handle, uint64_t& size) noexcept {
    struct stat st {};
    if (::fstat(Fd(handle), &st) != 0) return LastError();
    size = static_cast<uint64_t>(st.st_size);
    return DosError::kNone;
}

DosError NativeGetFileTime(FileHandle handle, PackedDateTime& modified) noexcept {
    struct stat st {};
    if (::fstat(Fd(handle), &st) != 0) return LastError();
    modified = PackTime(st.st_mtime);
    return DosError::kNone;
}

DosError NativeSetFileTime(FileHandle handle, PackedDateTime modified) noexcept {
    const int err = detail::SetModificationTime(Fd(handle), UnpackTime(modified));
    return err != 0 ? DosErrorFromErrno(err) : DosError::kNone;
}

FileHandle FileHandle::StandardError() noexcept {
    return FileHandle(STDERR_FILENO);
}

bool NativeIsTerminal(FileHandle handle) noexcept {
    return ::isatty(Fd(handle)) == 1;
}

}  // namespace platform
