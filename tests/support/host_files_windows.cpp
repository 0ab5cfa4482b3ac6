// The host-file helpers on Windows: the system calls (see host_files.cpp).
// Temporary folders go on drive T: when it exists (the test runner maps it to
// a folder of the build), else in the temporary folder.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "support/host_files.h"
#include "support/host_files_system.h"

namespace kwtest {

namespace {

// The Unix epoch counted in FILETIME's 100-nanosecond steps. Adding it turns seconds since the
// epoch into a FILETIME count, and subtracting it turns the count back.
constexpr int64_t kUnixEpoch = 116444736000000000;

// Scales seconds by 10,000,000 steps per second, adds the epoch offset and splits the 64-bit count
// into the low and high DWORDs. For example t = 1 gives kUnixEpoch + 10000000.
FILETIME FileTimeOf(std::time_t t) {
    const uint64_t steps = static_cast<uint64_t>(int64_t{t} * 10000000 + kUnixEpoch);
    return FILETIME{static_cast<DWORD>(steps), static_cast<DWORD>(steps >> 32)};
}

// Joins the two halves and divides the steps past the epoch by 10,000,000, so anything finer than
// a second is dropped.
std::time_t TimeOf(const FILETIME& time) {
    const int64_t steps =
        static_cast<int64_t>((uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime);
    return static_cast<std::time_t>((steps - kUnixEpoch) / 10000000);
}

// One attribute query gives both times, and either out-pointer may be null to skip it. False means
// the query failed and nothing was written.
bool Times(const std::string& hostPath, FILETIME* access, FILETIME* write) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!::GetFileAttributesExA(hostPath.c_str(), GetFileExInfoStandard, &data)) return false;
    if (access != nullptr) *access = data.ftLastAccessTime;
    if (write != nullptr) *write = data.ftLastWriteTime;
    return true;
}

}  // namespace

std::string MakeHostTempDir(std::string_view prefix) {
    std::string base = "T:\\";
    // Falls back to the system's temporary folder when T: is absent. GetTempPathA returns 0 on
    // failure or a length over the buffer when the buffer is too small, and both are rejected. Its
    // path ends with a backslash, so the prefix is appended directly.
    if (::GetFileAttributesA(base.c_str()) == INVALID_FILE_ATTRIBUTES) {
        char folder[MAX_PATH + 1];
        const DWORD length = ::GetTempPathA(sizeof folder, folder);
        if (length == 0 || length > MAX_PATH) throw std::runtime_error("no temporary folder");
        base.assign(folder, length);
    }
    // Mixing time and process id keeps parallel runners apart. Each attempt bumps the seed and
    // uses its low 24 bits as six hex digits, so 0x1ABCDEF gives "-ABCDEF". CreateDirectoryA fails
    // on an existing name, so a success is always a new folder.
    unsigned seed = ::GetTickCount() ^ (::GetCurrentProcessId() << 12);
    for (int attempt = 0; attempt < 100; ++attempt) {
        char name[16];
        std::snprintf(name, sizeof name, "-%06X", seed++ & 0xFFFFFFu);
        const std::string path = base + std::string(prefix) + name;
        if (::CreateDirectoryA(path.c_str(), nullptr)) return path;
    }
    throw std::runtime_error("cannot make a temporary directory in " + base);
}

void SetHostMtime(const std::string& hostPath, std::time_t t) {
    // FILE_FLAG_BACKUP_SEMANTICS lets CreateFileA open a folder as well as a file.
    const HANDLE file =
        ::CreateFileA(hostPath.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        ADD_FAILURE() << "cannot open " << hostPath << " to stamp it";
        return;
    }
    const FILETIME stamp = FileTimeOf(t);
    // Last access and last write both get the stamp, and the creation time is left as it was.
    if (!::SetFileTime(file, nullptr, &stamp, &stamp)) ADD_FAILURE() << "cannot stamp " << hostPath;
    ::CloseHandle(file);
}

std::time_t GetHostMtime(const std::string& hostPath) {
    FILETIME write;
    if (!Times(hostPath, nullptr, &write)) {
        ADD_FAILURE() << "cannot read the time of " << hostPath;
        // Records a test failure and returns 0 so that the caller keeps running.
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
    // Only the read-only bit changes, and every other attribute is kept.
    const DWORD wanted =
        writable ? found & ~DWORD{FILE_ATTRIBUTE_READONLY} : found | FILE_ATTRIBUTE_READONLY;
    if (!::SetFileAttributesA(hostPath.c_str(), wanted))
        ADD_FAILURE() << "cannot set the attributes of " << hostPath;
}

// Windows keeps the DOS attributes itself; there is no extended attribute
// standing for them.
bool HostSupportsUserXattr(const std::string&) {
    return false;
}

bool SetHostDosAttrib(const std::string&, std::string_view) {
    return false;
}

namespace detail {

// The directory flag is ignored because FILE_ATTRIBUTE_NORMAL clears read-only on files and
// folders alike.
void MakeRemovable(const std::filesystem::path& path, bool) {
    ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// A null value passes an empty string, which _putenv_s takes as removing TZ. _tzset then makes the
// C library read TZ again.
void SetTimeZone(const char* value) {
    ::_putenv_s("TZ", value != nullptr ? value : "");
    ::_tzset();
}

}  // namespace detail

}  // namespace kwtest
