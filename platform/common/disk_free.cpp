// Free-space figures in DOS form: 512-byte sectors, 64 sectors per cluster,
// clusters capped at 65535 so the 32-bit product can never wrap.
#include "platform/disk_free.h"

#include <utility>

#include "free_bytes.h"

namespace platform {

namespace {

constexpr uint16_t kBytesPerSector = 512;
constexpr uint16_t kSectorsPerCluster = 64;
constexpr uint64_t kClusterBytes = uint64_t{kBytesPerSector} * kSectorsPerCluster;
constexpr uint64_t kMaxClusters = 0xFFFF;

DiskFreeProvider g_provider;

uint16_t Clusters(uint64_t bytes) {
    const uint64_t clusters = bytes / kClusterBytes;
    return static_cast<uint16_t>(clusters > kMaxClusters ? kMaxClusters : clusters);
}

}  // namespace

void SetDiskFreeProvider(DiskFreeProvider provider) {
    g_provider = std::move(provider);
}

DiskFree GetDiskFree(int drive) {
    if (g_provider) {
        if (auto answer = g_provider(drive)) return *answer;
    }
    const std::optional<detail::FreeBytes> bytes = detail::SystemFreeBytes(drive);
    if (!bytes) return DiskFree{};
    DiskFree result;
    result.bytesPerSector = kBytesPerSector;
    result.sectorsPerCluster = kSectorsPerCluster;
    result.availableClusters = Clusters(bytes->available);
    result.totalClusters = Clusters(bytes->total);
    return result;
}

}  // namespace platform
