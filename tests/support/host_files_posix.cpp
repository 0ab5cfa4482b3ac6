// The host-file helpers on POSIX: the system calls (see host_files.cpp).
#include "support/host_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <stdexcept>

#include "support/host_files_system.h"

namespace kwtest {

std::string MakeHostTempDir(std::string_view prefix) {
    std::string path = "/tmp/" + std::string(prefix) + "-XXXXXX";
    // The directory is always under /tmp, whatever TMPDIR says. mkdtemp fills in the XXXXXX in
    // place, which the returned string then holds.
    if (::mkdtemp(path.data()) == nullptr)
        throw std::runtime_error("cannot make a temporary directory " + path);
    return path;
}

void SetHostMtime(const std::string& hostPath, std::time_t t) {
    // Both access and modification times are set to t in whole seconds. Flag 0 follows a symlink
    // to its target.
    const struct timespec times[2] = {{t, 0}, {t, 0}};
    if (::utimensat(AT_FDCWD, hostPath.c_str(), times, 0) != 0)
        ADD_FAILURE() << "cannot stamp " << hostPath << ": errno " << errno;
}

std::time_t GetHostMtime(const std::string& hostPath) {
    struct stat st {};
    if (::stat(hostPath.c_str(), &st) != 0) {
        ADD_FAILURE() << "cannot stat " << hostPath;
        // 0 is also a valid time, so callers only learn of the failure through the test's failure.
        return 0;
    }
    return st.st_mtime;
}

std::time_t GetHostAtime(const std::string& hostPath) {
    struct stat st {};
    if (::stat(hostPath.c_str(), &st) != 0) {
        ADD_FAILURE() << "cannot stat " << hostPath;
        return 0;
    }
    return st.st_atime;
}

void SetHostWritable(const std::string& hostPath, bool writable) {
    struct stat st {};
    if (::stat(hostPath.c_str(), &st) != 0) {
        ADD_FAILURE() << "cannot stat " << hostPath;
        return;
    }
    // Only the owner's write bit changes. Masking with 07777 keeps the file-type bits out of
    // chmod.
    const mode_t mode = writable ? (st.st_mode | S_IWUSR) : (st.st_mode & ~mode_t{S_IWUSR});
    if (::chmod(hostPath.c_str(), mode & 07777) != 0) ADD_FAILURE() << "cannot chmod " << hostPath;
}

bool HostSupportsUserXattr(const std::string& hostPath) {
    static const char kProbe[] = "user.kwtest_probe";
    // The probe is set and then removed. Any failure, including an unsupported file system, a
    // missing path or no permission, gives false.
    if (::setxattr(hostPath.c_str(), kProbe, "1", 1, 0) != 0) return false;
    ::removexattr(hostPath.c_str(), kProbe);
    return true;
}

bool SetHostDosAttrib(const std::string& hostPath, std::string_view text) {
    // The value is stored as exactly text.size() bytes, with no terminating zero.
    return ::setxattr(hostPath.c_str(), "user.DOSATTRIB", text.data(), text.size(), 0) == 0;
}

namespace detail {

// Directories get the owner execute bit so their entries can be listed and deleted. A failed chmod
// is ignored.
void MakeRemovable(const std::filesystem::path& path, bool directory) {
    ::chmod(path.c_str(), directory ? 0700 : 0600);
}

void SetTimeZone(const char* value) {
    // tzset makes the C time functions use the new zone now; nullptr removes TZ.
    if (value != nullptr)
        ::setenv("TZ", value, 1);
    else
        ::unsetenv("TZ");
    ::tzset();
}

}  // namespace detail

}  // namespace kwtest
