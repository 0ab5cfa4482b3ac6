/*
 * Checks three drive helpers on temporary drives: in-use marking of a briefcase whose root does
 * not exist, which letters DriveSelectable accepts while the current drive stays put, and the
 * exact SUBST command strings.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "briefcase/common/library_state.h"
#include "briefcase/drives/drive_mapping.h"
#include "drive_mapping_fixture.h"
#include "platform/directory.h"

namespace {

using drive_mapping_test::kD;

using DriveSubstitutionTest = drive_mapping_test::BriefcaseOnD;

TEST_F(DriveSubstitutionTest, MissingRootIsNeverMarked) {
    char missing[] = "D:\\NOWHERE";
    kwdll::Briefcase nowhere(missing);
    // Status is reset to success first, so the failure checked next can only come from ClearInUse.
    kwdll::SetLastStatus(kwdll::Status::kSuccess);
    kwdll::ClearInUse(nowhere);
    EXPECT_EQ(kwdll::LastStatus(), kwdll::Status::kFailure);
    kwdll::MarkInUse(nowhere);
    EXPECT_EQ(kwdll::IsInUse(nowhere), 0);
    EXPECT_FALSE(kwtest::HostExists(drives_.HostPath('D', "NOWHERE")));
}

TEST(DriveSelectable, FollowsTheDriveTableAndKeepsTheCurrentDrive) {
    kwtest::TempDrives drives{'D', 'C'};
    ASSERT_EQ(platform::GetCurrentDrive(), kD);
    for (char letter : {'C', 'c', 'D', 'd'}) EXPECT_TRUE(kwdll::DriveSelectable(letter)) << letter;
    // Letters missing from the drive table are refused, as are the characters just outside A–Z
    // ('@' and '['), digits and control characters.
    for (char letter : {'A', 'E', 'z', '@', '[', '1', '\n', '\0'}) {
        EXPECT_FALSE(kwdll::DriveSelectable(letter)) << int{letter};
    }
    EXPECT_EQ(platform::GetCurrentDrive(), kD);
}

TEST(CommandTexts, AreBuiltExactly) {
    EXPECT_EQ(kwdll::SubstitutionText("A:\\BRIEFCAS", "C"), "SUBST C: A:\\BRIEFCAS\\C > NUL");
    EXPECT_EQ(kwdll::RemovalText('D'), "SUBST /D D: > NUL");
}

}  // namespace
