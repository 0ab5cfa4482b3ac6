// What the FAT stick itself gives: its free-space figures, and attribute
// requests it cannot keep (no extended attributes) answered without an error
// while real failures on it stay failures.
#include <sys/statvfs.h>

#include <set>
#include <string>

#include "briefcase/common/directory_primitives.h"
#include "fat_stick_fixture.h"
#include "platform/attributes.h"
#include "platform/disk_free.h"
#include "platform/drives.h"
#include "platform/replacement.h"

namespace {

using fattest::At;
using fattest::FatStickTest;

class FatMedium : public FatStickTest {};

TEST_P(FatMedium, FreeSpaceIsTheFatsOwn) {
    const platform::DiskFree before = platform::GetDiskFree(0);  // A:
    ASSERT_NE(before.sectorsPerCluster, 0xFFFF);
    const uint64_t unit = uint64_t{before.bytesPerSector} * before.sectorsPerCluster;
    const uint64_t total = before.totalClusters * unit;
    const uint64_t available = before.availableClusters * unit;
    // The whole image less its tables and root folder, in whole reporting units.
    EXPECT_GT(total, (fattest::kStickMegabytes - 1) * 1024 * 1024);
    EXPECT_LE(total, fattest::kStickMegabytes * 1024 * 1024);
    EXPECT_LE(stick_->FreeBytes() - available, unit);  // what statvfs and df say
    EXPECT_EQ(kwdll::DiskSpaceFree("A:\\"), available);

    Put(Stick("ONE_MB.BIN"), fattest::Pattern(1024 * 1024), At(9, 0, 0));
    const platform::DiskFree after = platform::GetDiskFree(0);
    EXPECT_EQ(after.totalClusters, before.totalClusters);
    const uint64_t used = (before.availableClusters - after.availableClusters) * unit;
    EXPECT_GE(used, 1024u * 1024 - unit);
    EXPECT_LE(used, 1024u * 1024 + 2 * unit);
}

TEST_P(FatMedium, AttributesTheStickCannotHoldAreSkippedRealFailuresAreNot) {
    Put(Stick("NOTE.TXT"), "note", At(9, 0, 0));
    // Hidden, system and archive would go to an extended attribute, which FAT
    // on FUSE does not have: accepted, not kept.
    EXPECT_EQ(platform::SetAttributes("A:\\NOTE.TXT", 0x26), platform::DosError::kNone);
    uint8_t attributes = 0;
    ASSERT_EQ(platform::GetAttributes("A:\\NOTE.TXT", attributes), platform::DosError::kNone);
    EXPECT_EQ(attributes, 0x20);
    EXPECT_EQ(platform::SetAttributes("A:\\NOTE.TXT", 0x20), platform::DosError::kNone);
    // A read-only bit the stick cannot hold, and a file that is not there,
    // are still errors.
    EXPECT_NE(platform::SetAttributes("A:\\NOTE.TXT", 0x21), platform::DosError::kNone);
    EXPECT_EQ(platform::SetAttributes("A:\\NONE.TXT", 0x20), platform::DosError::kFileNotFound);
}

// On the stick a new copy is written under its own name (fusefat damages the
// folders it renames into); given up, it is gone.
TEST_P(FatMedium, NewCopyIsWrittenInPlaceAndGoesWhenGivenUp) {
    kwtest::MakeHostDirs(Stick("BRIEFCAS"));
    const auto target = platform::ResolvePath("A:\\BRIEFCAS\\NEW.TXT");
    ASSERT_TRUE(target.has_value());
    {
        auto replacement = platform::Replacement::Begin(*target);
        ASSERT_NE(replacement, nullptr);
        ASSERT_EQ(replacement->File().WriteDirect("partial", 7), 7);
        EXPECT_EQ(fattest::Entries(Stick("BRIEFCAS")), std::set<std::string>{"NEW.TXT"});
    }
    EXPECT_EQ(fattest::Entries(Stick("BRIEFCAS")), std::set<std::string>{});

    auto replacement = platform::Replacement::Begin(*target);
    ASSERT_NE(replacement, nullptr);
    ASSERT_EQ(replacement->File().WriteDirect("whole", 5), 5);
    ASSERT_EQ(replacement->File().SetDateTime(Packed(At(9, 0, 0))), platform::DosError::kNone);
    EXPECT_EQ(replacement->Commit(0644), platform::DosError::kNone);
    EXPECT_EQ(kwtest::ReadHostFile(Stick("BRIEFCAS/NEW.TXT")), "whole");
    EXPECT_EQ(StampOf(Stick("BRIEFCAS/NEW.TXT")), Packed(At(9, 0, 0)));
}

FAT_STICK_TYPES(FatMedium);

}  // namespace
