// The host-file helpers that std::filesystem and the standard library serve
// on every system; host_files_posix.cpp and host_files_windows.cpp hold the
// system calls (see host_files.h).
#include "support/host_files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "support/host_files_system.h"

namespace kwtest {

namespace fs = std::filesystem;

// Errors from creating the parent folders are not reported here; if they fail, the open fails and
// the stream check after close reports it. Truncation means shorter bytes fully replace a longer
// old file.
void WriteHostFile(const std::string& hostPath, std::string_view bytes) {
    const fs::path path(hostPath);
    if (path.has_parent_path()) {
        std::error_code ec;
        fs::create_directories(path.parent_path(), ec);
    }
    std::ofstream out(hostPath, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    // Checked after close, so a failure while flushing the buffered bytes also fails the test.
    if (!out) ADD_FAILURE() << "cannot write host file " << hostPath;
}

HostScratchDir::HostScratchDir(std::string_view prefix) : path_(MakeHostTempDir(prefix)) {}

HostScratchDir::~HostScratchDir() {
    RemoveHostTree(path_);
}

std::string ReadHostFile(const std::string& hostPath) {
    std::ifstream in(hostPath, std::ios::binary);
    if (!in) {
        ADD_FAILURE() << "cannot read host file " << hostPath;
        return {};
    }
    // Binary mode keeps every byte as stored, with no line-ending changes; on failure the test is
    // failed and the caller gets an empty string.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool HostExists(const std::string& hostPath) {
    std::error_code ec;
    // symlink_status does not follow links, so a dangling link still counts as existing; any error
    // gives false.
    return fs::exists(fs::symlink_status(hostPath, ec));
}

void MakeHostDirs(const std::string& hostPath) {
    std::error_code ec;
    fs::create_directories(hostPath, ec);
    if (ec) ADD_FAILURE() << "cannot create " << hostPath << ": " << ec.message();
}

void RemoveHostTree(const std::string& hostPath) {
    std::error_code ec;
    // A dangling link at the top is still removed, since the check does not follow it.
    if (!fs::exists(fs::symlink_status(hostPath, ec))) return;
    // Writable first, so that removal works even where a test left things
    // read-only (matters when not root).
    detail::MakeRemovable(hostPath, true);
    // The first error stops the walk, and remove_all then reports what it cannot delete.
    for (auto it = fs::recursive_directory_iterator(hostPath, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        // Skipped because MakeRemovable's chmod would follow the link and change its target, which
        // may lie outside the tree.
        if (it->is_symlink(ec)) continue;
        detail::MakeRemovable(it->path(), it->is_directory(ec));
    }
    fs::remove_all(hostPath, ec);
    if (ec) ADD_FAILURE() << "cannot remove " << hostPath << ": " << ec.message();
}

ScopedTimeZone::ScopedTimeZone(const char* tz) {
    // Unset and set-to-empty are told apart, so the destructor can unset TZ again instead of
    // leaving it empty.
    if (const char* old = std::getenv("TZ")) {
        hadPrevious_ = true;
        previous_ = old;
    }
    detail::SetTimeZone(tz);
}

ScopedTimeZone::~ScopedTimeZone() {
    detail::SetTimeZone(hadPrevious_ ? previous_.c_str() : nullptr);
}

std::string Pattern(size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    // The seed goes through a multiply-and-add before the loop, so nearby seeds start far apart.
    // For seed 1, state starts at 2654435762. The same size and seed always give the same bytes.
    uint32_t state = seed * 2654435761u + 1u;
    for (char& byte : bytes) {
        state = state * 1664525u + 1013904223u;
        // The top 8 bits are taken because the low bits of this generator repeat in short cycles.
        byte = static_cast<char>(state >> 24);
    }
    return bytes;
}

}  // namespace kwtest
