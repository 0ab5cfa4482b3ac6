#include "modification_time.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

namespace platform::detail {

namespace {

// On an open file (path null) or on a name in dirFd.
int SetAndCheck(int fd, const char* path, int flags, std::time_t when) noexcept {
    struct timespec times[2] = {{0, UTIME_OMIT}, {when, 0}};
    const bool byPath = path != nullptr;
    if ((byPath ? ::utimensat(fd, path, times, flags) : ::futimens(fd, times)) != 0) return errno;
    // The answer to the change carries the file's attributes as the file system
    // now holds them, so this looks at what was kept, not at a cached time.
    struct stat st {};
    if ((byPath ? ::fstatat(fd, path, &st, flags) : ::fstat(fd, &st)) != 0) return errno;
    if (st.st_mtime == when) return 0;
    times[0] = st.st_atim;
    if ((byPath ? ::utimensat(fd, path, times, flags) : ::futimens(fd, times)) != 0) return errno;
    return 0;
}

}  // namespace

int SetModificationTime(int fd, std::time_t when) noexcept {
    return SetAndCheck(fd, nullptr, 0, when);
}

int SetModificationTimeAt(const char* hostPath, std::time_t when) noexcept {
    return SetAndCheck(AT_FDCWD, hostPath, 0, when);
}

int SetModificationTimeAt(int dirFd, const char* name, std::time_t when) noexcept {
    return SetAndCheck(dirFd, name, AT_SYMLINK_NOFOLLOW, when);
}

}  // namespace platform::detail
