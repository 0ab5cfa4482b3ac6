#include "support/host_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

namespace kwtest {

namespace fs = std::filesystem;

void WriteHostFile(const std::string& hostPath, std::string_view bytes) {
    const fs::path path(hostPath);
    if (path.has_parent_path()) {
        std::error_code ec;
        fs::create_directories(path.parent_path(), ec);
    }
    std::ofstream out(hostPath, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) ADD_FAILURE() << "cannot write host file " << hostPath;
}

std::string ReadHostFile(const std::string& hostPath) {
    std::ifstream in(hostPath, std::ios::binary);
    if (!in) {
        ADD_FAILURE() << "cannot read host file " << hostPath;
        return {};
    }
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool HostExists(const std::string& hostPath) {
    struct stat st {};
    return ::lstat(hostPath.c_str(), &st) == 0;
}

std::string MakeHostTempDir(std::string_view prefix) {
    std::string path = "/tmp/" + std::string(prefix) + "-XXXXXX";
    if (::mkdtemp(path.data()) == nullptr)
        throw std::runtime_error("cannot make a temporary directory " + path);
    return path;
}

void MakeHostDirs(const std::string& hostPath) {
    std::error_code ec;
    fs::create_directories(hostPath, ec);
    if (ec) ADD_FAILURE() << "cannot create " << hostPath << ": " << ec.message();
}

void SetHostMtime(const std::string& hostPath, std::time_t t) {
    const struct timespec times[2] = {{t, 0}, {t, 0}};
    if (::utimensat(AT_FDCWD, hostPath.c_str(), times, 0) != 0)
        ADD_FAILURE() << "cannot stamp " << hostPath << ": errno " << errno;
}

std::time_t GetHostMtime(const std::string& hostPath) {
    struct stat st {};
    if (::stat(hostPath.c_str(), &st) != 0) {
        ADD_FAILURE() << "cannot stat " << hostPath;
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
    const mode_t mode = writable ? (st.st_mode | S_IWUSR) : (st.st_mode & ~mode_t{S_IWUSR});
    if (::chmod(hostPath.c_str(), mode & 07777) != 0) ADD_FAILURE() << "cannot chmod " << hostPath;
}

void RemoveHostTree(const std::string& hostPath) {
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(hostPath, ec))) return;
    // Owner rwx on every directory and owner w on every file, so that removal
    // works even where a test left things read-only (matters when not root).
    ::chmod(hostPath.c_str(), 0700);
    for (auto it = fs::recursive_directory_iterator(hostPath, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_symlink(ec)) continue;
        const bool dir = it->is_directory(ec);
        ::chmod(it->path().c_str(), dir ? 0700 : 0600);
    }
    fs::remove_all(hostPath, ec);
    if (ec) ADD_FAILURE() << "cannot remove " << hostPath << ": " << ec.message();
}

bool HostSupportsUserXattr(const std::string& hostPath) {
    static const char kProbe[] = "user.kwtest_probe";
    if (::setxattr(hostPath.c_str(), kProbe, "1", 1, 0) != 0) return false;
    ::removexattr(hostPath.c_str(), kProbe);
    return true;
}

bool SetHostDosAttrib(const std::string& hostPath, std::string_view text) {
    return ::setxattr(hostPath.c_str(), "user.DOSATTRIB", text.data(), text.size(), 0) == 0;
}

ScopedTimeZone::ScopedTimeZone(const char* tz) {
    if (const char* old = std::getenv("TZ")) {
        hadPrevious_ = true;
        previous_ = old;
    }
    ::setenv("TZ", tz, 1);
    ::tzset();
}

ScopedTimeZone::~ScopedTimeZone() {
    if (hadPrevious_)
        ::setenv("TZ", previous_.c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();
}

std::string Pattern(size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    uint32_t state = seed * 2654435761u + 1u;
    for (char& byte : bytes) {
        state = state * 1664525u + 1013904223u;
        byte = static_cast<char>(state >> 24);
    }
    return bytes;
}

}  // namespace kwtest
