/*
 * Classifies the entry at a host path, opens a path as a read-write plain file (creating it when
 * absent) and truncates an open file, each answering with a DOS error and, when reason is given,
 * the system's text. Links are reported or refused, never followed.
 */
#include "platform/host_entry.h"

#include "platform/cause.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "errno_mapping.h"

namespace platform {

namespace {

DosError Failed(int err, std::string* reason) {
    if (reason != nullptr) *reason = SystemErrorText(err);
    return DosErrorFromErrno(err);
}

}  // namespace

DosError HostEntryAt(const std::string& hostPath, HostEntryKind& kind, std::string* reason) {
    kind = HostEntryKind::kNothing;
    struct stat st {};
    if (::lstat(hostPath.c_str(), &st) != 0) {
        // A missing name is no error: the answer is kNone with kind still kNothing.
        if (errno == ENOENT) return DosError::kNone;
        return Failed(errno, reason);
    }
    if (S_ISREG(st.st_mode)) {
        kind = HostEntryKind::kFile;
    } else if (S_ISDIR(st.st_mode)) {
        kind = HostEntryKind::kDirectory;
    } else if (S_ISLNK(st.st_mode)) {
        kind = HostEntryKind::kLink;
    } else {
        kind = HostEntryKind::kOther;
    }
    return DosError::kNone;
}

DosError OpenOwnFile(const std::string& hostPath, FileHandle& handle, bool& created,
                     std::string* reason) {
    handle = FileHandle();
    created = false;
    int fd;
    do {
        // O_EXCL with O_NOFOLLOW: a dangling link is an existing name, never
        // a way to create its target.
        fd = ::open(hostPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd >= 0) {
        created = true;
        handle = FileHandle::FromValue(fd);
        return DosError::kNone;
    }
    if (errno != EEXIST) return Failed(errno, reason);
    do {
        // O_NONBLOCK: a FIFO in its place must not make the open wait.
        fd = ::open(hostPath.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        // ELOOP comes from O_NOFOLLOW on a link and EISDIR from a directory opened for writing;
        // these three are answered as access denied, not as the system error.
        if (errno == ELOOP || errno == EISDIR || errno == ENXIO) {
            if (reason != nullptr) *reason = "not a plain file";
            return DosError::kAccessDenied;
        }
        return Failed(errno, reason);
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int err = errno;
        ::close(fd);
        // st starts zeroed, so a zero mode means fstat itself failed and err is its errno;
        // otherwise the object is not a regular file.
        if (st.st_mode == 0) return Failed(err, reason);
        if (reason != nullptr) *reason = "not a plain file";
        return DosError::kAccessDenied;
    }
    const int status = ::fcntl(fd, F_GETFL);
    // Blocking is restored for later reads and writes; if F_GETFL fails the flag stays set.
    if (status >= 0) ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
    handle = FileHandle::FromValue(fd);
    return DosError::kNone;
}

DosError TruncateOwnFile(FileHandle handle, uint64_t size, std::string* reason) {
    int result;
    do {
        result = ::ftruncate(static_cast<int>(handle.Value()), static_cast<off_t>(size));
    } while (result != 0 && errno == EINTR);
    return result == 0 ? DosError::kNone : Failed(errno, reason);
}

}  // namespace platform
