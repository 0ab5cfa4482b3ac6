// Free-space figures in DOS form, derived from statvfs.
#include "platform/disk_free.h"

#include <sys/statvfs.h>

#include <limits>

#include "drive_state.h"

namespace platform {

namespace {

constexpr uint16_t kBytesPerSector = 512;
constexpr uint16_t kSectorsPerCluster = 64;
constexpr uint64_t kClusterBytes = uint64_t{kBytesPerSector} * kSectorsPerCluster;
constexpr uint64_t kMaxClusters = 0xFFFF;

DiskFreeProvider g_provider;

// blocks * blockSize / kClusterBytes, capped at 65535 without overflowing.
uint16_t Clusters(uint64_t blocks, uint64_t blockSize) {
    if (blockSize == 0) return 0;
    if (blocks > std::numeric_limits<uint64_t>::max() / blockSize) return kMaxClusters;
    const uint64_t clusters = blocks * blockSize / kClusterBytes;
    return static_cast<uint16_t>(clusters > kMaxClusters ? kMaxClusters : clusters);
}

}  // namespace

void SetDiskFreeProvider(DiskFreeProvider provider) {
    g_provider = std::move(provider);
}

DiskFree GetDiskFree(unsigned driveNumber) {
    if (g_provider) {
        if (auto answer = g_provider(driveNumber)) return *answer;
    }
    const detail::DriveState& state = detail::State();
    const int drive = driveNumber == 0 ? state.current : static_cast<int>(driveNumber) - 1;
    if (driveNumber > kDriveCount || !detail::Mapped(state, drive)) return DiskFree{};
    struct statvfs fs {};
    if (::statvfs(state.table.roots[static_cast<size_t>(drive)].c_str(), &fs) != 0)
        return DiskFree{};
    DiskFree result;
    result.bytesPerSector = kBytesPerSector;
    result.sectorsPerCluster = kSectorsPerCluster;
    // Unprivileged free space (f_bavail), as a user of the drive would get.
    result.availableClusters = Clusters(fs.f_bavail, fs.f_frsize);
    result.totalClusters = Clusters(fs.f_blocks, fs.f_frsize);
    return result;
}

}  // namespace platform
