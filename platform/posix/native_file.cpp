#include "platform/native_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "modification_time.h"
#include "platform/dos_error.h"
#include "platform/packed_date.h"

namespace platform {

namespace {

constexpr uint16_t kDosInvalidAccessCode = 12;

uint16_t LastError() noexcept {
    return DosErrorFromErrno(errno);
}

}  // namespace

uint16_t NativeOpen(const char* path, uint16_t accessMode, NativeHandle& handle) noexcept {
    handle = kNoNativeHandle;
    int flags = O_CLOEXEC;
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
            return kDosInvalidAccessCode;
    }
    if (path == nullptr || *path == '\0') return kDosFileNotFound;
    int fd;
    do {
        fd = ::open(path, flags);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return LastError();
    struct stat st {};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        const uint16_t error = S_ISDIR(st.st_mode) ? kDosAccessDenied : LastError();
        ::close(fd);
        return error;
    }
    handle = fd;
    return 0;
}

uint16_t NativeCreate(const char* path, uint8_t attribute, NativeHandle& handle) noexcept {
    handle = kNoNativeHandle;
    if (path == nullptr || *path == '\0') return kDosPathNotFound;
    const mode_t mode = (attribute & 0x01u) ? 0444 : 0666;
    int fd;
    do {
        fd = ::open(path, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return LastError();
    handle = fd;
    return 0;
}

uint16_t NativeClose(NativeHandle handle) noexcept {
    // close() is not retried on EINTR: the descriptor is released either way.
    if (::close(handle) != 0 && errno != EINTR) return LastError();
    return 0;
}

uint16_t NativeRead(NativeHandle handle, void* buffer, uint32_t& count) noexcept {
    auto* out = static_cast<unsigned char*>(buffer);
    uint32_t done = 0;
    // Regular files return everything asked for up to the end; pipes and
    // terminals may return less, so keep reading until the end or the count.
    while (done < count) {
        const ssize_t n = ::read(handle, out + done, count - done);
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
    return 0;
}

uint16_t NativeWrite(NativeHandle handle, const void* buffer, uint32_t& count) noexcept {
    const auto* in = static_cast<const unsigned char*>(buffer);
    uint32_t done = 0;
    while (done < count) {
        const ssize_t n = ::write(handle, in + done, count - done);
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
    return 0;
}

uint16_t NativeWriteAt(NativeHandle handle, uint64_t offset, const void* buffer,
                       uint32_t count) noexcept {
    const auto* in = static_cast<const unsigned char*>(buffer);
    uint32_t done = 0;
    while (done < count) {
        const ssize_t n =
            ::pwrite(handle, in + done, count - done, static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return LastError();
        }
        if (n == 0) return kDosDiskFull;
        done += static_cast<uint32_t>(n);
    }
    return 0;
}

uint16_t NativeDelete(const char* path) noexcept {
    if (path == nullptr || *path == '\0') return kDosFileNotFound;
    if (::unlink(path) != 0) return LastError();
    return 0;
}

uint16_t NativeFileSize(NativeHandle handle, uint64_t& size) noexcept {
    struct stat st {};
    if (::fstat(handle, &st) != 0) return LastError();
    size = static_cast<uint64_t>(st.st_size);
    return 0;
}

uint16_t NativeGetFileTime(NativeHandle handle, uint16_t& date, uint16_t& time) noexcept {
    struct stat st {};
    if (::fstat(handle, &st) != 0) return LastError();
    const PackedDateTime packed = PackTime(st.st_mtime);
    date = packed.date;
    time = packed.time;
    return 0;
}

uint16_t NativeSetFileTime(NativeHandle handle, uint16_t date, uint16_t time) noexcept {
    const int err = detail::SetModificationTime(handle, UnpackTime(PackedDateTime{date, time}));
    return err != 0 ? DosErrorFromErrno(err) : 0;
}

bool NativeIsTerminal(NativeHandle handle) noexcept {
    return ::isatty(handle) == 1;
}

}  // namespace platform
