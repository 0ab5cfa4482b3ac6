#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "briefcase/drive_mapping.h"
#include "briefcase/library_state.h"
#include "drive_mapping_fixture.h"
#include "platform/directory.h"

namespace {

using drive_mapping_test::kC;
using drive_mapping_test::kD;
using drive_mapping_test::kE;
using kwtest::MakeHostDirs;
using kwtest::WriteHostFile;
using Texts = std::vector<std::string>;

class DriveSubstitutionTest : public drive_mapping_test::BriefcaseOnD {
  protected:
    // Runs SubstituteDrives; gives the texts built and the standard output.
    std::pair<Texts, std::string> Substitute() {
        Texts texts;
        testing::internal::CaptureStdout();
        kwdll::SubstituteDrives(briefcase_, [&](const char* text) { texts.emplace_back(text); });
        return {texts, testing::internal::GetCapturedStdout()};
    }
    Texts Release() {
        Texts texts;
        kwdll::ReleaseDrives(briefcase_, [&](const char* text) { texts.emplace_back(text); });
        return texts;
    }
};

TEST_F(DriveSubstitutionTest, BuildsTextsAndWarnsOnlyForExistingDrives) {
    MakeHostDirs(Host("C"));
    MakeHostDirs(Host("Q"));
    MakeHostDirs(Host("WORK"));
    ASSERT_EQ(platform::ChangeDirectory("D:\\BRIEFCAS"), 0);
    ASSERT_TRUE(platform::SelectDrive(kE));
    WriteHostFile(Marker(), "DE\n");

    const auto [texts, output] = Substitute();
    EXPECT_EQ(texts, (Texts{"SUBST C: D:\\BRIEFCAS\\C > NUL", "SUBST Q: D:\\BRIEFCAS\\Q > NUL"}));
    EXPECT_EQ(output, "WARNING: Drive C: already in use!\n");
    EXPECT_EQ(kwdll::LastStatus(), kwdll::Status::Failure)
        << "the last test was Q, which does not exist";
    // The marker is present and empty; the current drive and directories stay.
    EXPECT_EQ(kwtest::ReadHostFile(Marker()), "");
    EXPECT_EQ(kwdll::IsInUse(briefcase_), 1);
    EXPECT_EQ(platform::GetCurrentDrive(), kE);
    EXPECT_EQ(platform::GetCurrentDirectory(kD).value_or(""), "D:\\BRIEFCAS");
    EXPECT_TRUE(Release().empty()) << "an empty marker lists nothing to release";
}

TEST_F(DriveSubstitutionTest, LowerCaseNameKeepsItsCaseAndTestsTheUpperCaseDrive) {
    MakeHostDirs(Host("c"));
    const auto [texts, output] = Substitute();
    EXPECT_EQ(texts, (Texts{"SUBST c: D:\\BRIEFCAS\\c > NUL"}));
    EXPECT_EQ(output, "WARNING: Drive c: already in use!\n");
    EXPECT_EQ(kwdll::LastStatus(), kwdll::Status::Success);
}

TEST_F(DriveSubstitutionTest, NoLetterDirectoriesStillCreatesTheMarker) {
    MakeHostDirs(Host("WORK"));
    kwdll::SetLastStatus(kwdll::Status::Success);
    const auto [texts, output] = Substitute();
    EXPECT_TRUE(texts.empty());
    EXPECT_EQ(output, "");
    EXPECT_EQ(kwdll::LastStatus(), kwdll::Status::Failure);
    EXPECT_EQ(kwdll::IsInUse(briefcase_), 1);
}

TEST_F(DriveSubstitutionTest, MarkerThatCannotBeCreatedStopsNothing) {
    MakeHostDirs(Host("E"));
    WriteHostFile(Marker(), "CD");
    kwtest::SetHostWritable(Marker(), false);
    const auto [texts, output] = Substitute();
    EXPECT_EQ(texts, (Texts{"SUBST E: D:\\BRIEFCAS\\E > NUL"}));
    EXPECT_EQ(output, "WARNING: Drive E: already in use!\n");
    EXPECT_EQ(kwtest::ReadHostFile(Marker()), "CD");
}

TEST_F(DriveSubstitutionTest, ReleaseBuildsRemovalTextsAndLeavesTheDriveBeingReleased) {
    const Texts upper{"SUBST /D D: > NUL", "SUBST /D E: > NUL"};
    const Texts lower{"SUBST /D d: > NUL", "SUBST /D e: > NUL"};
    struct Case {
        const char* marker;
        int currentBefore;
        int currentAfter;
        const Texts& texts;
    };
    for (const Case& c : {
             Case{"DE", kD, kC, upper},
             Case{"DE", kE, kC, upper},
             Case{"de\r\n", kE, kC, lower},
             Case{"DE", kC, kC, upper},
         }) {
        WriteHostFile(Marker(), c.marker);
        ASSERT_TRUE(platform::SelectDrive(c.currentBefore));
        kwdll::SetLastStatus(kwdll::Status::BadParameter);
        EXPECT_EQ(Release(), c.texts) << c.marker;
        EXPECT_EQ(platform::GetCurrentDrive(), c.currentAfter) << c.marker;
        EXPECT_EQ(kwdll::LastStatus(), kwdll::Status::Success);
        EXPECT_EQ(kwtest::ReadHostFile(Marker()), c.marker) << "the marker stays as it was";
    }
}

TEST_F(DriveSubstitutionTest, ReleaseWithoutMarkerDoesNothing) {
    ASSERT_TRUE(platform::SelectDrive(kD));
    kwdll::SetLastStatus(kwdll::Status::BadParameter);
    EXPECT_TRUE(Release().empty());
    EXPECT_EQ(platform::GetCurrentDrive(), kD);
    EXPECT_EQ(kwdll::LastStatus(), kwdll::Status::BadParameter);
}

TEST(DriveExists, FollowsTheDriveTableAndKeepsTheCurrentDrive) {
    kwtest::TempDrives drives{'D', 'C'};
    ASSERT_EQ(platform::GetCurrentDrive(), kD);
    for (char letter : {'C', 'c', 'D', 'd'}) EXPECT_TRUE(kwdll::DriveExists(letter)) << letter;
    for (char letter : {'A', 'E', 'z', '@', '[', '1', '\n', '\0'}) {
        EXPECT_FALSE(kwdll::DriveExists(letter)) << int{letter};
    }
    EXPECT_EQ(platform::GetCurrentDrive(), kD);
}

TEST(CommandTexts, AreBuiltExactly) {
    EXPECT_EQ(kwdll::SubstitutionText("A:\\BRIEFCAS", "C"), "SUBST C: A:\\BRIEFCAS\\C > NUL");
    EXPECT_EQ(kwdll::RemovalText('D'), "SUBST /D D: > NUL");
}

}  // namespace
