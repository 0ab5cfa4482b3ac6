// Free-space figures of a drive, as DOS reports them.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

namespace platform {

struct DiskFree {
    uint16_t availableClusters = 0;
    uint16_t totalClusters = 0;
    uint16_t bytesPerSector = 0;
    uint16_t sectorsPerCluster = 0xFFFF;  // 0xFFFF: invalid drive
};

// drive: 0 A, 1 B, ... 25 Z, as in drives.h. Derived from the free space
// the system reports to this user, in 512-byte sectors and 64 sectors per cluster, clusters capped
// at 65535 (so a large drive reports just under 2 GiB). An unmapped or unreachable drive, or a
// number outside 0-25, reports sectorsPerCluster 0xFFFF.
DiskFree GetDiskFree(int drive);

// Replaces the figures for tests: while set, GetDiskFree asks the provider
// first and uses its answer when it gives one. Pass an empty function to clear.
// No production caller: it stays because no real drive gives fixed figures.
using DiskFreeProvider = std::function<std::optional<DiskFree>(int drive)>;
void SetDiskFreeProvider(DiskFreeProvider provider);

}  // namespace platform
