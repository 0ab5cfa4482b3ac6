// The host-file helpers on Windows (see host_files.h): the same contract, with
// the system's calls. Temporary folders go on drive T: when it exists (the
// test runner maps it to a folder of the build), else in the temporary folder.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "support/host_files.h"

namespace kwtest {

namespace fs = std::filesystem;

namespace {

constexpr int64_t kUnixEpoch = 116444736000000000;

FILETIME FileTimeOf(std::time_t t) {
    const uint64_t steps = static_cast<uint64_t>(int64_t{t} * 10000000 + kUnixEpoch);
    return FILETIME{static_cast<DWORD>(steps), static_cast<DWORD>(steps >> 32)};
}

std::time_t TimeOf(const FILETIME& time) {
    const int64_t steps =
        static_cast<int64_t>((uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime);
    return static_cast<std::time_t>((steps - kUnixEpoch) / 10000000);
}

bool Times(const std::string& hostPath, FILETIME* access, FILETIME* write) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!::GetFileAttributesExA(hostPath.c_str(), GetFileExInfoStandard, &data)) return false;
    if (access != nullptr) *access = data.ftLastAccessTime;
    if (write != nullptr) *write = data.ftLastWriteTime;
    return true;
}

}  // namespace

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
    return ::GetFileAttributesA(hostPath.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string MakeHostTempDir(std::string_view prefix) {
    std::string base = "T:\\";
    if (!HostExists(base)) {
        char folder[MAX_PATH + 1];
        const DWORD length = ::GetTempPathA(sizeof folder, folder);
        if (length == 0 || length > MAX_PATH) throw std::runtime_error("no temporary folder");
        base.assign(folder, length);
    }
    unsigned seed = ::GetTickCount() ^ (::GetCurrentProcessId() << 12);
    for (int attempt = 0; attempt < 100; ++attempt) {
        char name[16];
        std::snprintf(name, sizeof name, "-%06X", seed++ & 0xFFFFFFu);
        const std::string path = base + std::string(prefix) + name;
        if (::CreateDirectoryA(path.c_str(), nullptr)) return path;
    }
    throw std::runtime_error("cannot make a temporary directory in " + base);
}

void MakeHostDirs(const std::string& hostPath) {
    std::error_code ec;
    fs::create_directories(hostPath, ec);
    if (ec) ADD_FAILURE() << "cannot create " << hostPath << ": " << ec.message();
}

void SetHostMtime(const std::string& hostPath, std::time_t t) {
    const HANDLE file =
        ::CreateFileA(hostPath.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        ADD_FAILURE() << "cannot open " << hostPath << " to stamp it";
        return;
    }
    const FILETIME stamp = FileTimeOf(t);
    if (!::SetFileTime(file, nullptr, &stamp, &stamp)) ADD_FAILURE() << "cannot stamp " << hostPath;
    ::CloseHandle(file);
}

std::time_t GetHostMtime(const std::string& hostPath) {
    FILETIME write;
    if (!Times(hostPath, nullptr, &write)) {
        ADD_FAILURE() << "cannot read the time of " << hostPath;
        return 0;
    }
    return TimeOf(write);
}

std::time_t GetHostAtime(const std::string& hostPath) {
    FILETIME access;
    if (!Times(hostPath, &access, nullptr)) {
        ADD_FAILURE() << "cannot read the time of " << hostPath;
        return 0;
    }
    return TimeOf(access);
}

void SetHostWritable(const std::string& hostPath, bool writable) {
    const DWORD found = ::GetFileAttributesA(hostPath.c_str());
    if (found == INVALID_FILE_ATTRIBUTES) {
        ADD_FAILURE() << "cannot read the attributes of " << hostPath;
        return;
    }
    const DWORD wanted =
        writable ? found & ~DWORD{FILE_ATTRIBUTE_READONLY} : found | FILE_ATTRIBUTE_READONLY;
    if (!::SetFileAttributesA(hostPath.c_str(), wanted))
        ADD_FAILURE() << "cannot set the attributes of " << hostPath;
}

void RemoveHostTree(const std::string& hostPath) {
    std::error_code ec;
    if (!fs::exists(hostPath, ec)) return;
    for (auto it = fs::recursive_directory_iterator(hostPath, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        ::SetFileAttributesA(it->path().string().c_str(), FILE_ATTRIBUTE_NORMAL);
    }
    fs::remove_all(hostPath, ec);
    if (ec) ADD_FAILURE() << "cannot remove " << hostPath << ": " << ec.message();
}

// Windows keeps the DOS attributes itself; there is no extended attribute
// standing for them.
bool HostSupportsUserXattr(const std::string&) {
    return false;
}

bool SetHostDosAttrib(const std::string&, std::string_view) {
    return false;
}

ScopedTimeZone::ScopedTimeZone(const char* tz) {
    if (const char* old = std::getenv("TZ")) {
        hadPrevious_ = true;
        previous_ = old;
    }
    ::_putenv_s("TZ", tz);
    ::_tzset();
}

ScopedTimeZone::~ScopedTimeZone() {
    ::_putenv_s("TZ", hadPrevious_ ? previous_.c_str() : "");
    ::_tzset();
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
