// Internal: the process-wide drive state behind drives.h (the table, the real
// paths of its roots, the current drive and each drive's current directory).
#pragma once

#include <sys/stat.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "lexical_path.h"
#include "platform/drives.h"

namespace platform::detail {

// Root descriptors: not yet opened, or not openable (lookups then go the long way).
inline constexpr int kRootUnopened = -2;
inline constexpr int kRootUnavailable = -1;

constexpr std::array<int, kDriveCount> UnopenedRoots() {
    std::array<int, kDriveCount> fds{};
    for (int& fd : fds) fd = kRootUnopened;
    return fds;
}

struct DriveState {
    DriveTable table;
    // realpath() of each root (the root itself when it cannot be resolved);
    // symbolic links inside a drive must lead below this.
    std::array<std::string, kDriveCount> realRoots;
    int current = 2;  // C:
    // Current directory below the root in DOS form without a leading
    // separator ("" for the root, "WORK\SUB"), in the case found on disk.
    std::array<std::string, kDriveCount> currentDirs;
    // O_PATH descriptor of each root, opened on first use: the drive stays
    // bound to the directory it was installed with, as a mount would.
    std::array<int, kDriveCount> rootFds = UnopenedRoots();
    // Live DriveHandleHolds: the handles stay open while there is one.
    int holds = 0;
};

// The state, taking the table from the host's source on first use.
DriveState& State();

// True when drive is 0..25 and mapped.
bool Mapped(const DriveState& state, int drive) noexcept;

}  // namespace platform::detail

namespace platform::detail {

// The DOS path of an absolute, already normalised host path (deepest mapping
// wins), or nullopt when no drive holds it.
std::optional<std::string> DosPathOfAbsoluteHostPath(std::string_view hostPath);

// What resolution learnt about the path's last component, so that callers
// need not ask the file system again. kPresent: st holds its lstat (never a
// symbolic link). kMissing: it does not exist under any case.
struct LastEntry {
    enum State { kUnknown, kMissing, kPresent } state = kUnknown;
    struct stat st {};
};

// nullopt with err kPathNotFound (empty, NUL) or kInvalidDrive (unmapped
// drive).
std::optional<LexicalPath> Lexical(std::string_view path, DosError& err);

// ResolvePath, reporting on the last component.
std::optional<ResolvedPath> Resolve(std::string_view path, DosError* error, LastEntry* last);

// True when realpath(hostPath) lies at or below the drive's real root.
bool StaysInsideDrive(const DriveState& state, int drive, const std::string& hostPath);

}  // namespace platform::detail
