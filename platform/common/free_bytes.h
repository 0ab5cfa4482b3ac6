// What the system part reports for a drive's free space; common/disk_free.cpp
// turns it into the DOS figures, the same on every system.
#pragma once

#include <cstdint>
#include <optional>

namespace platform::detail {

struct FreeBytes {
    uint64_t available = 0;  // what this user may still use
    uint64_t total = 0;
};

// drive as GetDiskFree takes it (0 A); nullopt for a drive that is not mapped
// or cannot be asked.
std::optional<FreeBytes> SystemFreeBytes(int drive);

}  // namespace platform::detail
