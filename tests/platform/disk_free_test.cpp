/*
 * Tests GetDiskFree, which reports free space as DOS figures for a drive number where 0 is A:, 2
 * is C: and 3 is D:. Real drives are read from the host file system and scaled to 512-byte sectors
 * and 64-sector clusters, with cluster counts capped at 0xFFFF. Unmapped or unreachable drives
 * answer 0xFFFF in sectorsPerCluster. A provider set with SetDiskFreeProvider is asked first and
 * may decline with nullopt; an empty function removes it again.
 */
#include "platform/disk_free.h"

#include <gtest/gtest.h>
#include <sys/statvfs.h>

#include "platform/drives.h"
#include "support/temp_drives.h"

namespace {

using platform::DiskFree;
using platform::GetDiskFree;

// Clears the provider even when an assertion ends the test early.
struct ProviderGuard {
    ~ProviderGuard() { platform::SetDiskFreeProvider({}); }
};

TEST(DiskFree, RealDriveFiguresAreCappedDosFigures) {
    kwtest::TempDrives drives({'C', 'D'});
    struct statvfs fs {};
    ASSERT_EQ(::statvfs(drives.Host('D').c_str(), &fs), 0);
    // One DOS cluster here is 512 * 64 = 32768 bytes, so host blocks times block size divided by
    // 32768 gives the expected cluster counts before the cap.
    const uint64_t clusters = static_cast<uint64_t>(fs.f_bavail) * fs.f_frsize / 32768;
    const uint64_t total = static_cast<uint64_t>(fs.f_blocks) * fs.f_frsize / 32768;

    const DiskFree free = GetDiskFree(3);  // D:
    EXPECT_EQ(free.bytesPerSector, 512);
    EXPECT_EQ(free.sectorsPerCluster, 64);
    // Counts above 0xFFFF are capped; for example 100000 clusters report as 65535.
    EXPECT_EQ(free.totalClusters, total > 0xFFFF ? 0xFFFF : total);
    // Free space moves under a running test suite: compare loosely.
    const uint64_t expected = clusters > 0xFFFF ? 0xFFFF : clusters;
    EXPECT_NEAR(static_cast<double>(free.availableClusters), static_cast<double>(expected), 64.0);
    // The 32-bit product never wraps: at most just under 2 GiB.
    const uint32_t bytes =
        uint32_t{free.availableClusters} * free.bytesPerSector * free.sectorsPerCluster;
    // 0xFFFF * 512 * 64 = 2147450880, which fits in uint32_t.
    EXPECT_LE(bytes, 0xFFFFu * 512u * 64u);

    // One numbering with drives.h: 0 is A (unmapped here), never the current drive.
    ASSERT_TRUE(platform::SelectDrive(3));
    // After D: is selected, the current drive number, 3, feeds GetDiskFree directly.
    EXPECT_EQ(GetDiskFree(platform::GetCurrentDrive()).sectorsPerCluster, 64);
    EXPECT_EQ(GetDiskFree(0).sectorsPerCluster, 0xFFFF) << "0 is A";
}

TEST(DiskFree, InvalidDrivesReportFFFF) {
    kwtest::TempDrives drives({'C'});
    // B: (1) and Q: (16) are unmapped here, while -1, 26 and 200 lie outside A to Z.
    for (int number : {-1, 1, 16, 26, 200})
        EXPECT_EQ(GetDiskFree(number).sectorsPerCluster, 0xFFFF) << number;
    platform::DriveTable table = platform::GetDriveTable();
    // Maps D: to a folder that does not exist, so the drive is in the table but its host figures
    // cannot be read.
    table.roots[3] = drives.Base() + "/no-such-directory";
    platform::SetDriveTable(table);
    EXPECT_EQ(GetDiskFree(3).sectorsPerCluster, 0xFFFF) << "mapped but unreachable";
}

TEST(DiskFree, ProviderAnswersFirstAndCanDecline) {
    kwtest::TempDrives drives({'C'});
    ProviderGuard guard;
    platform::SetDiskFreeProvider([](int number) -> std::optional<DiskFree> {
        // Only A: is answered; any other number declines and falls through to the real drive.
        if (number != 0) return std::nullopt;
        return DiskFree{10, 20, 512, 4};
    });
    const DiskFree a = GetDiskFree(0);
    EXPECT_EQ(a.availableClusters, 10);
    EXPECT_EQ(a.totalClusters, 20);
    EXPECT_EQ(a.sectorsPerCluster, 4);
    EXPECT_EQ(GetDiskFree(2).sectorsPerCluster, 64) << "declined: the real C: answers";
    // An empty function removes the provider, so A: is unmapped again.
    platform::SetDiskFreeProvider({});
    EXPECT_EQ(GetDiskFree(0).sectorsPerCluster, 0xFFFF) << "cleared: A: is unmapped again";
}

}  // namespace
