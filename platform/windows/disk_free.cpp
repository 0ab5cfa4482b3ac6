// Free-space figures in DOS form, from the system's free-space call, with the
// same 512-byte sectors, 64-sector clusters and 65535-cluster cap as on POSIX.
#include "platform/disk_free.h"

#include "win32.h"

#include "platform/drives.h"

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

DiskFree GetDiskFree(unsigned driveNumber) {
    if (g_provider) {
        if (auto answer = g_provider(driveNumber)) return *answer;
    }
    if (driveNumber > kDriveCount) return DiskFree{};
    const int drive = driveNumber == 0 ? GetCurrentDrive() : static_cast<int>(driveNumber) - 1;
    if (!IsDriveMapped(drive)) return DiskFree{};
    const wchar_t root[] = {static_cast<wchar_t>(L'A' + drive), L':', L'\\', 0};
    ULARGE_INTEGER available{}, total{}, free{};
    // No critical-error box for a drive without a medium.
    const UINT mode = ::SetErrorMode(SEM_FAILCRITICALERRORS);
    const bool ok = ::GetDiskFreeSpaceExW(root, &available, &total, &free) != 0;
    ::SetErrorMode(mode);
    if (!ok) return DiskFree{};
    DiskFree result;
    result.bytesPerSector = kBytesPerSector;
    result.sectorsPerCluster = kSectorsPerCluster;
    // What this user may use (quotas included), as a user of the drive would get.
    result.availableClusters = Clusters(available.QuadPart);
    result.totalClusters = Clusters(total.QuadPart);
    return result;
}

}  // namespace platform
