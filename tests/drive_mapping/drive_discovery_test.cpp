/*
 * Tests drive discovery against temporary drive tables. ListFixedDrives builds a linked list of
 * fixed drives with their free bytes, and IsFixedDrive and LastDriveLetter read the same table.
 * FindBriefcaseDrive searches the roots of fixed drives for BRIEFCAS and must leave the current
 * drive, and each drive's current directory, as they were. A replaceable disk-free provider lets a
 * test give every drive its own free-space figures.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "briefcase/common/directory_primitives.h"
#include "briefcase/drives/drive_mapping.h"
#include "platform/directory.h"
#include "platform/disk_free.h"
#include "platform/drives.h"
#include "support/host_files.h"
#include "support/temp_drives.h"

namespace {

using kwtest::MakeHostDirs;
using Drives = std::vector<std::pair<char, uint32_t>>;

// Walks the list through next in list order, then frees it. The caller owns the list, and it must
// go back through FreeFixedDriveList.
Drives TakeFixedDrives(kwdll::FixedDriveEntry* list) {
    Drives drives;
    for (const kwdll::FixedDriveEntry* entry = list; entry != nullptr; entry = entry->next) {
        drives.emplace_back(entry->letter, entry->freeBytes);
    }
    kwdll::FreeFixedDriveList(list);
    return drives;
}

// Distinct free-space figures per drive, so that a mix-up of drive numbers shows.
class DistinctFreeSpace {
  public:
    DistinctFreeSpace() {
        // The provider receives a zero-based drive number, with A as 0. For example, drive C (2)
        // gets 30 available clusters, and 30 × 512 × 64 = 983040 bytes, which matches FreeOf('C').
        platform::SetDiskFreeProvider([](int drive) -> std::optional<platform::DiskFree> {
            platform::DiskFree figures;
            figures.availableClusters = static_cast<uint16_t>((drive + 1) * 10);
            figures.totalClusters = 60000;
            figures.bytesPerSector = 512;
            figures.sectorsPerCluster = 64;
            return figures;
        });
    }
    // Resetting the provider to empty restores the real figures for later tests.
    ~DistinctFreeSpace() { platform::SetDiskFreeProvider({}); }
};

constexpr uint32_t FreeOf(char letter) {
    return static_cast<uint32_t>(letter - 'A' + 1) * 10u * 512u * 64u;
}

TEST(DriveDiscovery, FixedDrivesInLetterOrderWithTheirFreeBytes) {
    DistinctFreeSpace figures;
    // The letters are given out of order and include A and B. The list comes back as C, D, Z in
    // letter order, because A and B are removable.
    kwtest::TempDrives drives{'D', 'A', 'B', 'Z', 'C'};
    EXPECT_EQ(TakeFixedDrives(kwdll::ListFixedDrives()),
              (Drives{{'C', FreeOf('C')}, {'D', FreeOf('D')}, {'Z', FreeOf('Z')}}));
    EXPECT_EQ(FreeOf('D'), kwdll::DiskSpaceFree("D:")) << "the same figures as KWDISKSPACEFREE";

    EXPECT_TRUE(kwdll::IsFixedDrive('c'));
    EXPECT_FALSE(kwdll::IsFixedDrive('A'));
    // E is not in the table, so it is not fixed.
    EXPECT_FALSE(kwdll::IsFixedDrive('E'));
}

TEST(DriveDiscovery, RealFreeSpaceAndOnlyRemovableDrives) {
    {
        kwtest::TempDrives drives{'C'};
        const Drives fixed = TakeFixedDrives(kwdll::ListFixedDrives());
        ASSERT_EQ(fixed.size(), 1u);
        EXPECT_EQ(fixed[0].first, 'C');
        // The figure comes from the real provider. DiskSpaceFree accepts "C" without a colon.
        EXPECT_EQ(fixed[0].second, kwdll::DiskSpaceFree("C"));
    }
    kwtest::TempDrives drives{'A', 'B'};
    EXPECT_EQ(kwdll::ListFixedDrives(), nullptr);
}

TEST(DriveDiscovery, FindsTheFirstFixedDriveHoldingBriefcasAndRestoresTheCurrentDirectory) {
    kwtest::TempDrives drives{'A', 'C', 'D', 'E'};
    MakeHostDirs(drives.HostPath('A', "BRIEFCAS"));  // removable: not looked at
    MakeHostDirs(drives.HostPath('C', "WORK/DEEP"));
    MakeHostDirs(drives.HostPath('D', "BRIEFCAS"));
    MakeHostDirs(drives.HostPath('E', "BRIEFCAS"));
    // Drive numbers count from A as 0, so 2 selects C.
    ASSERT_TRUE(platform::SelectDrive(2));
    ASSERT_EQ(platform::ChangeDirectory("C:\\WORK\\DEEP"), platform::DosError::kNone);

    EXPECT_EQ(kwdll::FindBriefcaseDrive(), 'D');
    EXPECT_EQ(platform::GetCurrentDrive(), 2);
    EXPECT_EQ(platform::GetCurrentDirectory(2).value_or(""), "C:\\WORK\\DEEP");
    // D's current directory is its root after the search, even though the search visited D.
    EXPECT_EQ(platform::GetCurrentDirectory(3).value_or(""), "D:\\");

    kwtest::RemoveHostTree(drives.HostPath('D', "BRIEFCAS"));
    kwtest::RemoveHostTree(drives.HostPath('E', "BRIEFCAS"));
    EXPECT_EQ(kwdll::FindBriefcaseDrive(), 0);
    EXPECT_EQ(platform::GetCurrentDirectory(2).value_or(""), "C:\\WORK\\DEEP");

    // An ordinary file of that name counts, as the search finds it.
    kwtest::WriteHostFile(drives.HostPath('E', "BRIEFCAS"), "");
    // A plain file named BRIEFCAS at the root of E counts.
    EXPECT_EQ(kwdll::FindBriefcaseDrive(), 'E');
}

TEST(DriveDiscovery, BriefcasBelowTheCurrentDirectoryOfADriveIsNotItsRoot) {
    kwtest::TempDrives drives{'C', 'D'};
    MakeHostDirs(drives.HostPath('D', "WORK/BRIEFCAS"));
    ASSERT_EQ(platform::ChangeDirectory("D:\\WORK"), platform::DosError::kNone);
    // Only drive roots are checked, so a BRIEFCAS inside D's current directory is not found.
    EXPECT_EQ(kwdll::FindBriefcaseDrive(), 0);
}

TEST(DriveDiscovery, LastDriveLetterIsTheHighestMappedLetter) {
    kwtest::TempDrives drives{'C', 'F', 'D'};
    EXPECT_EQ(kwdll::LastDriveLetter(), 'F');
    // With an empty table, all three lookups give 0 or null.
    platform::SetDriveTable(platform::DriveTable{});
    EXPECT_EQ(kwdll::LastDriveLetter(), 0);
    EXPECT_EQ(kwdll::ListFixedDrives(), nullptr);
    EXPECT_EQ(kwdll::FindBriefcaseDrive(), 0);
}

}  // namespace
