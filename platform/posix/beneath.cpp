// One-call lookups below a drive's root with openat2(RESOLVE_BENEATH).
#include "beneath.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

#include "drive_state.h"

namespace platform::detail {

namespace {

// Whether the kernel (and any seccomp filter) lets openat2 through; decided by
// the first call and never asked again.
enum class Support { kUnknown, kYes, kNo };
Support g_openat2 = Support::kUnknown;

int RootFd(DriveState& state, int drive) {
    int& fd = state.rootFds[static_cast<size_t>(drive)];
    if (fd == kRootUnopened) {
        const std::string& root = state.table.roots[static_cast<size_t>(drive)];
        fd = ::open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) fd = kRootUnavailable;
    }
    return fd;
}

}  // namespace

int OpenBeneath(DriveState& state, int drive, const char* relative, int flags, mode_t mode) {
    if (g_openat2 == Support::kNo) {
        errno = ENOSYS;
        return -1;
    }
    const int root = RootFd(state, drive);
    if (root < 0) {
        errno = ENOENT;
        return -1;
    }
    open_how how{};
    how.flags = static_cast<uint64_t>(flags | O_CLOEXEC);
    how.mode = (flags & O_CREAT) != 0 ? mode : 0;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    const long fd = ::syscall(SYS_openat2, root, relative, &how, sizeof how);
    if (fd >= 0) {
        g_openat2 = Support::kYes;
        return static_cast<int>(fd);
    }
    if (g_openat2 == Support::kUnknown && (errno == ENOSYS || errno == EPERM)) {
        g_openat2 = Support::kNo;
        errno = ENOSYS;
    }
    return -1;
}

std::string HostRelative(std::string_view components) {
    std::string out(components);
    for (char& c : out)
        if (c == '\\') c = '/';
    return out;
}

void CloseDriveRoots(DriveState& state) noexcept {
    for (int& fd : state.rootFds) {
        if (fd >= 0) ::close(fd);
        fd = kRootUnopened;
    }
}

}  // namespace platform::detail
