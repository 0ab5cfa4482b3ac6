/*
 * Exercises the INUSE.FLG marker under a briefcase root, and the listing of that root's
 * one-character names, on the BriefcaseOnD fixture. MarkInUse creates or empties the marker, and
 * IsInUse reports 1 or 0. ClearInUse removes the marker, but fails and keeps it when it cannot be
 * written. ReadInUseLetters turns the marker's first line into one list entry per character. Every
 * list is read through TakeNames, which also frees it. Where an earlier status could hide the
 * result, the tests reset LastStatus with SetLastStatus before the call.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "briefcase/common/library_state.h"
#include "briefcase/drives/drive_mapping.h"
#include "drive_mapping_fixture.h"
#include "platform/directory.h"

namespace {

using drive_mapping_test::kC;
using drive_mapping_test::kD;
using drive_mapping_test::TakeNames;
using kwtest::HostExists;
using kwtest::MakeHostDirs;
using kwtest::WriteHostFile;
using Names = std::vector<std::string>;

class InUseMarkerTest : public drive_mapping_test::BriefcaseOnD {};

TEST_F(InUseMarkerTest, ListsOneCharacterNamesOfTheRootAndRestoresTheCurrentDirectory) {
    MakeHostDirs(Host("C"));
    MakeHostDirs(Host("D"));
    MakeHostDirs(Host("WORK"));
    MakeHostDirs(Host("c"));                 // keeps its case
    WriteHostFile(Host("E"), "plain file");  // the directory filter returns files too
    WriteHostFile(Host("F.TXT"), "");
    MakeHostDirs(drives_.HostPath('C', "HOME"));
    ASSERT_EQ(platform::ChangeDirectory("C:\\HOME"), platform::DosError::kNone);
    ASSERT_TRUE(platform::SelectDrive(kC));
    // The status is set to success so that the failure expected after the listing must come from
    // the listing itself, which still returns its names.
    kwdll::SetLastStatus(kwdll::Status::kSuccess);

    // Only one-character names are listed: WORK and F.TXT are left out, the plain file E is listed
    // with the directories, and lower-case c keeps its case.
    EXPECT_EQ(TakeNames(kwdll::ListDriveLetterDirectories(briefcase_)),
              (Names{"C", "D", "E", "c"}));
    EXPECT_EQ(kwdll::LastStatus(), kwdll::Status::kFailure);
    // Drive C and C:\HOME were selected before the call and are current again after it.
    EXPECT_EQ(platform::GetCurrentDrive(), kC);
    EXPECT_EQ(Current(), "C:\\HOME");
}

TEST_F(InUseMarkerTest, RelativeRootIsListedOnceNotBelowItself) {
    MakeHostDirs(Host("C"));
    // Creates a BRIEFCAS folder below the root. With a relative root on drive D, X could only be
    // found by entering the root and then resolving "BRIEFCAS" again inside it.
    MakeHostDirs(Host("BRIEFCAS/X"));  // what entering and then searching "BRIEFCAS" would find
    ASSERT_TRUE(platform::SelectDrive(kD));
    char relative[] = "BRIEFCAS";
    EXPECT_EQ(TakeNames(kwdll::ListDriveLetterDirectories(kwdll::Briefcase(relative))),
              (Names{"C"}));
    // The relative lookup leaves D's current directory at its root.
    EXPECT_EQ(Current(), "D:\\");
}

TEST_F(InUseMarkerTest, MissingOrRefusedRootGivesAnEmptyList) {
    char missing[] = "D:\\NOWHERE";
    EXPECT_EQ(kwdll::ListDriveLetterDirectories(kwdll::Briefcase(missing)), nullptr);

    // A root too long to hold must not fall back to the drive's root, where
    // the letter directories of the drives themselves could be found.
    MakeHostDirs(drives_.HostPath('D', "X"));
    // A 90-character component is refused as a root. The result is null rather than a listing of
    // D:\, where X was just created.
    std::string tooLong = "D:\\" + std::string(90, 'L');
    EXPECT_EQ(kwdll::ListDriveLetterDirectories(kwdll::Briefcase(tooLong.data())), nullptr);
}

TEST_F(InUseMarkerTest, MarkerStatesThroughMarkClearAndTest) {
    EXPECT_EQ(kwdll::IsInUse(briefcase_), 0);

    // On a briefcase that was not in use, marking creates an empty marker. An empty marker yields
    // no list and the status kAtEndOfFile.
    kwdll::MarkInUse(briefcase_);
    EXPECT_EQ(kwdll::IsInUse(briefcase_), 1);
    EXPECT_EQ(kwtest::ReadHostFile(Marker()), "");
    EXPECT_EQ(kwdll::ReadInUseLetters(briefcase_), nullptr);
    EXPECT_EQ(kwdll::LastStatus(), kwdll::Status::kAtEndOfFile)
        << "an empty marker reads as at end of file";

    kwdll::ClearInUse(briefcase_);
    EXPECT_EQ(kwdll::LastStatus(), kwdll::Status::kSuccess);
    EXPECT_EQ(kwdll::IsInUse(briefcase_), 0);
    EXPECT_FALSE(HostExists(Marker()));

    // Clearing an absent marker succeeds and leaves it absent.
    kwdll::ClearInUse(briefcase_);
    EXPECT_EQ(kwdll::LastStatus(), kwdll::Status::kSuccess);
    EXPECT_FALSE(HostExists(Marker()));

    // Marking truncates a marker that lists letters.
    WriteHostFile(Marker(), "DE\r\n");
    kwdll::MarkInUse(briefcase_);
    EXPECT_EQ(kwtest::ReadHostFile(Marker()), "");
}

TEST_F(InUseMarkerTest, ClearFailsWithoutDeletingWhenTheMarkerCannotBeWritten) {
    WriteHostFile(Marker(), "DE");
    // With the marker read-only, clearing fails and leaves both its content DE and the in-use
    // state unchanged.
    kwtest::SetHostWritable(Marker(), false);
    kwdll::ClearInUse(briefcase_);
    EXPECT_EQ(kwdll::LastStatus(), kwdll::Status::kFailure);
    EXPECT_EQ(kwtest::ReadHostFile(Marker()), "DE");
    EXPECT_EQ(kwdll::IsInUse(briefcase_), 1);

    // For a root that does not exist, clearing fails, and marking creates neither the folder nor a
    // marker in it.
    char missing[] = "D:\\NOWHERE";
    kwdll::Briefcase nowhere(missing);
    kwdll::SetLastStatus(kwdll::Status::kSuccess);
    kwdll::ClearInUse(nowhere);
    EXPECT_EQ(kwdll::LastStatus(), kwdll::Status::kFailure);
    kwdll::MarkInUse(nowhere);
    EXPECT_EQ(kwdll::IsInUse(nowhere), 0);
    EXPECT_FALSE(HostExists(drives_.HostPath('D', "NOWHERE")));
}

// A marker that is a link (to a file in the briefcase, to one elsewhere on the
// drive) is never a way to empty that file: marking leaves
// it alone, clearing removes the link itself.
TEST_F(InUseMarkerTest, MarkerThatIsALinkNeverEmptiesItsTarget) {
    for (const char* target : {"NOTES.TXT", "../PRECIOUS.TXT"}) {
        SCOPED_TRACE(target);
        const std::string host = Host(target);
        WriteHostFile(host, "keep me");
        // A relative symlink target resolves from the link's own directory. NOTES.TXT therefore
        // points into the briefcase, and ../PRECIOUS.TXT points to the drive root above it.
        ASSERT_EQ(::symlink(target, Marker().c_str()), 0);

        kwdll::MarkInUse(briefcase_);
        EXPECT_EQ(kwtest::ReadHostFile(host), "keep me");

        kwdll::ClearInUse(briefcase_);
        EXPECT_EQ(kwdll::LastStatus(), kwdll::Status::kSuccess);
        EXPECT_EQ(kwtest::ReadHostFile(host), "keep me");
        // symlink_status inspects the link itself, so a dangling link left behind would still
        // count as existing. Each round must remove the link, or the next symlink call would fail.
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(Marker())));
    }
}

TEST_F(InUseMarkerTest, ReadsOneLetterPerCharacterOfTheFirstLineWithoutItsLineEnd) {
    struct Case {
        const char* content;
        Names letters;
    };
    // Only the first line counts. Its CR and LF are not letters, later lines are ignored, and
    // lower case is kept. A line holding only CRLF gives an empty list, yet the status is still
    // success.
    for (const Case& c : {
             Case{"DE", {"D", "E"}},
             Case{"DE\r\nFG\r\n", {"D", "E"}},
             Case{"de\n", {"d", "e"}},
             Case{"\r\n", {}},
         }) {
        WriteHostFile(Marker(), c.content);
        EXPECT_EQ(TakeNames(kwdll::ReadInUseLetters(briefcase_)), c.letters) << c.content;
        EXPECT_EQ(kwdll::LastStatus(), kwdll::Status::kSuccess) << c.content;
    }
    EXPECT_TRUE(HostExists(Marker())) << "reading leaves the marker";

    // With no marker at all, reading reports kFileNotOpen rather than end of file.
    std::remove(Marker().c_str());
    EXPECT_EQ(kwdll::ReadInUseLetters(briefcase_), nullptr);
    EXPECT_EQ(kwdll::LastStatus(), kwdll::Status::kFileNotOpen)
        << "no marker: the file is not open";
}

TEST_F(InUseMarkerTest, LongFirstLineGivesAtMost254Letters) {
    // A first line of 300 letters is cut to 254 entries.
    WriteHostFile(Marker(), std::string(300, 'Z'));
    EXPECT_EQ(TakeNames(kwdll::ReadInUseLetters(briefcase_)).size(), 254u);
}

TEST_F(InUseMarkerTest, RefusedRootNeverPutsAMarkerInTheDriveRoot) {
    std::string tooLong = "D:\\" + std::string(90, 'L');
    kwdll::Briefcase refused(tooLong.data());
    ASSERT_FALSE(refused.IsValid());
    // D is made current so that a refused root falling back to the current drive's root would
    // leave INUSE.FLG in D:\, which the next check rules out.
    ASSERT_TRUE(platform::SelectDrive(kD));
    kwdll::MarkInUse(refused);
    EXPECT_FALSE(HostExists(drives_.HostPath('D', "INUSE.FLG")));
    EXPECT_EQ(kwdll::IsInUse(refused), 0);
}

TEST(DropTrailingNewline, RemovesOneFinalLineFeedInPlace) {
    struct Case {
        const char* before;
        const char* after;
    };
    for (const Case& c : {
             Case{"CD\n", "CD"},
             Case{"CD", "CD"},
             Case{"", ""},
             Case{"CD\n\n", "CD\n"},
             Case{"\n", ""},
             Case{"C\nD", "C\nD"},
         }) {
        // Eight bytes hold the longest case plus its terminator. Comparing the return value with
        // text shows the change is made in place. Only one final LF is dropped: an LF inside the
        // text stays, and a doubled one keeps its first.
        char text[8];
        std::strcpy(text, c.before);
        EXPECT_EQ(kwdll::DropTrailingNewline(text), text);
        EXPECT_STREQ(text, c.after) << '"' << c.before << '"';
    }
}

}  // namespace
