// One-call lookups below a drive's root with openat2(RESOLVE_BENEATH), and the
// raw directory scan shared by the case-insensitive lookups.
#include "beneath.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "drive_state.h"

namespace platform::detail {

namespace {

char FoldAscii(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
    return true;
}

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

bool FindIgnoringCaseIn(int dirFd, std::string_view name, std::string& found) {
    alignas(8) char buffer[16384];
    bool any = false;
    for (;;) {
        const ssize_t length = ::getdents64(dirFd, buffer, sizeof buffer);
        if (length <= 0) break;
        for (ssize_t at = 0; at < length;) {
            const auto* entry = reinterpret_cast<const struct dirent64*>(buffer + at);
            at += entry->d_reclen;
            const std::string_view candidate(entry->d_name);
            if (!EqualIgnoringCase(candidate, name)) continue;
            if (!any || candidate < found) found.assign(candidate);
            any = true;
        }
    }
    return any;
}

std::vector<std::string> NamesAlikeIn(int dirFd, std::string_view name) {
    alignas(8) char buffer[16384];
    std::vector<std::string> names;
    for (;;) {
        const ssize_t length = ::getdents64(dirFd, buffer, sizeof buffer);
        if (length <= 0) break;
        for (ssize_t at = 0; at < length;) {
            const auto* entry = reinterpret_cast<const struct dirent64*>(buffer + at);
            at += entry->d_reclen;
            if (EqualIgnoringCase(entry->d_name, name)) names.emplace_back(entry->d_name);
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string TurnedCase(std::string_view text, size_t from) {
    std::string turned(text);
    for (size_t i = from; i < turned.size(); ++i) {
        char& c = turned[i];
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        } else if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return turned;
}

bool ListedExactlyIn(int dirFd, const std::string& name) {
    struct stat st {};
    if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
    // The same name with every letter's case turned over: where case is kept
    // apart it is normally missing, and the lookup that found the name found
    // exactly it. Where it resolves too (a file system that folds case, or a
    // folder holding both spellings), only the listing tells. The identity of
    // the two is no guide: some file systems give each spelling its own.
    const std::string turned = TurnedCase(name, 0);
    if (turned == name) return true;
    struct stat other {};
    if (::fstatat(dirFd, turned.c_str(), &other, AT_SYMLINK_NOFOLLOW) != 0) return true;
    const int scan = ::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (scan < 0) return false;
    const std::vector<std::string> names = NamesAlikeIn(scan, name);
    ::close(scan);
    return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace platform::detail
