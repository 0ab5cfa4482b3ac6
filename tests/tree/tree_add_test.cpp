// Adding an office tree: walk order, what is added and what is skipped, and
// the current place restored by KWADDSUBDIRECTORIES.
#include "briefcase/tree/tree_add.h"

#include <cstdio>
#include <string>
#include <vector>

#include "briefcase/common/briefcase_handle.h"
#include "briefcase/common/directory_primitives.h"
#include "briefcase/common/progress_observer.h"
#include "briefcase/transfer/file_transfer.h"
#include "kwdll.h"
#include "platform/attributes.h"
#include "tree_fixture.h"

namespace {

using treetest::CurrentPlace;
using treetest::TreeTest;

// Records every file the walk handed to AddFile, in order, with its status.
class RecordingObserver : public kwdll::ProgressObserver {
  public:
    RecordingObserver() { previous_ = kwdll::SetProgressObserver(this); }
    ~RecordingObserver() override { kwdll::SetProgressObserver(previous_); }
    void OnTreeFile(const char* officePath, uint64_t size, const kwdll::Outcome& outcome) override {
        paths.emplace_back(officePath);
        sizes.push_back(size);
        statuses.push_back(kwdll::StatusCode(outcome.status));
    }
    std::vector<std::string> paths;
    std::vector<uint64_t> sizes;
    std::vector<uint16_t> statuses;

  private:
    kwdll::ProgressObserver* previous_ = nullptr;
};

class TreeAddTest : public TreeTest {
  protected:
    uint16_t AddSubdirectories(const char* office, const char* pattern) {
        return KWADDSUBDIRECTORIES(root_, office, pattern);
    }
};

TEST_F(TreeAddTest, SubtreeComesBeforeItsOwnFilesAndTopFilesAreNeverAdded) {
    Write('C', "D/TOP.TXT", "top");
    Write('C', "D/A/A.TXT", "a");
    Write('C', "D/A/A1/DEEP.TXT", "deep!");
    Write('C', "D/A/A1/DEEP2.TXT", "deep2");
    Write('C', "D/B/B.TXT", "b");

    RecordingObserver observer;
    EXPECT_EQ(AddSubdirectories("C:\\D", "*.*"), 0);

    EXPECT_EQ(observer.paths,
              (std::vector<std::string>{"C:\\D\\A\\A1\\DEEP.TXT", "C:\\D\\A\\A1\\DEEP2.TXT",
                                        "C:\\D\\A\\A.TXT", "C:\\D\\B\\B.TXT"}));
    EXPECT_EQ(observer.sizes, (std::vector<uint64_t>{5, 5, 1, 1}));
    EXPECT_EQ(observer.statuses, (std::vector<uint16_t>{0, 0, 0, 0}));
    EXPECT_TRUE(Exists('A', "BRIEFCAS/C/D/A/A1/DEEP.TXT"));
    EXPECT_EQ(kwtest::ReadHostFile(Host('A', "BRIEFCAS/C/D/B/B.TXT")), "b");
    EXPECT_FALSE(Exists('A', "BRIEFCAS/C/D/TOP.TXT"));
}

TEST_F(TreeAddTest, PatternSelectsDirectoriesDescendedIntoAsWellAsFiles) {
    Write('C', "W/REPORTS/Q1.DOC", "q1");
    Write('C', "W/REPORTS/Q1.TXT", "not a doc");
    Write('C', "W/NOTES/N.DOC", "n");  // NOTES does not match R*
    Write('C', "W/REPORTS/RAW/R.DOC", "r");
    Write('C', "W/REPORTS/RAW/RX", "rx");

    RecordingObserver observer;
    EXPECT_EQ(AddSubdirectories("C:\\W", "R*"), 0);
    // REPORTS and RAW match and are entered; only RAW holds files named R*.
    EXPECT_EQ(observer.paths,
              (std::vector<std::string>{"C:\\W\\REPORTS\\RAW\\R.DOC", "C:\\W\\REPORTS\\RAW\\RX"}));
    EXPECT_FALSE(Exists('A', "BRIEFCAS/C/W/NOTES"));
    EXPECT_FALSE(Exists('A', "BRIEFCAS/C/W/REPORTS/Q1.DOC"));
}

TEST_F(TreeAddTest, OnlyPlainDirectoriesAreEnteredAndOnlyPlainFilesAdded) {
    Write('C', "D/PLAIN/P.TXT", "p");
    Write('C', "D/READONLY/SUB/R.TXT", "r");
    Write('C', "D/PLAIN/.HIDDEN", "h");
    kwtest::SetHostWritable(Host('C', "D/READONLY"), false);  // attribute 0x11

    uint8_t attributes = 0;
    ASSERT_EQ(platform::GetAttributes("C:\\D\\READONLY", attributes), platform::DosError::kNone);
    ASSERT_EQ(attributes, 0x11);

    const bool xattrs = kwtest::HostSupportsUserXattr(Host('C', "D"));
    if (xattrs) {
        Write('C', "D/ARCHIVED/X.TXT", "x");
        Write('C', "D/PLAIN/SYSTEM.SYS", "s");
        ASSERT_TRUE(kwtest::SetHostDosAttrib(Host('C', "D/ARCHIVED"), "0x20"));  // 0x30
        ASSERT_TRUE(kwtest::SetHostDosAttrib(Host('C', "D/PLAIN/SYSTEM.SYS"), "0x24"));
    }

    RecordingObserver observer;
    EXPECT_EQ(AddSubdirectories("C:\\D", "*.*"), 0);
    EXPECT_EQ(observer.paths, (std::vector<std::string>{"C:\\D\\PLAIN\\P.TXT"}));
    EXPECT_FALSE(Exists('A', "BRIEFCAS/C/D/READONLY"));
    if (!xattrs) GTEST_SKIP() << "no user extended attributes here: 0x30 and system not tried";
    EXPECT_FALSE(Exists('A', "BRIEFCAS/C/D/ARCHIVED"));
}

TEST_F(TreeAddTest, FailedAddsDoNotStopTheWalkAndNothingIsReported) {
    Write('C', "D/A/ONE.TXT", "office one", treetest::Moment(5));
    Write('C', "D/A/TWO.TXT", "two");
    // A newer copy of ONE.TXT is already in the briefcase: that add gives 13.
    Write('A', "BRIEFCAS/C/D/A/ONE.TXT", "briefcase one", treetest::Moment(9));

    RecordingObserver observer;
    EXPECT_EQ(AddSubdirectories("C:\\D", "*.*"), 0);
    EXPECT_EQ(observer.statuses, (std::vector<uint16_t>{13, 0}));
    EXPECT_EQ(kwtest::ReadHostFile(Host('A', "BRIEFCAS/C/D/A/ONE.TXT")), "briefcase one");
    EXPECT_TRUE(Exists('A', "BRIEFCAS/C/D/A/TWO.TXT"));
}

TEST_F(TreeAddTest, CurrentDriveAndDirectoryAreRestored) {
    Write('C', "D/A/ONE.TXT", "one");
    kwtest::MakeHostDirs(Host('A', "ELSEWHERE"));
    kwtest::MakeHostDirs(Host('C', "HOME/WORK"));
    ASSERT_EQ(kwdll::EnterDirectory("C:\\HOME\\WORK"), kwdll::Status::kSuccess);
    ASSERT_EQ(kwdll::EnterDirectory("A:\\ELSEWHERE"), kwdll::Status::kSuccess);  // current drive A
    const treetest::Place before = CurrentPlace();

    EXPECT_EQ(AddSubdirectories("C:\\D", "*.*"), 0);
    EXPECT_EQ(CurrentPlace(), before);
    EXPECT_TRUE(Exists('A', "BRIEFCAS/C/D/A/ONE.TXT"));

    // A missing office directory, a pattern that matches nothing: nothing
    // added, 0, and the place kept.
    EXPECT_EQ(AddSubdirectories("C:\\NOWHERE", "*.*"), 0);
    EXPECT_EQ(AddSubdirectories("C:\\D", "*.XYZ"), 0);
    EXPECT_EQ(CurrentPlace(), before);
}

TEST_F(TreeAddTest, DriveRootIsGivenAsThePrefixAlone) {
    Write('C', "TOP.TXT", "top");
    Write('C', "WORK/R.DOC", "r");
    EXPECT_EQ(AddSubdirectories("C:", "*.*"), 0);
    EXPECT_TRUE(Exists('A', "BRIEFCAS/C/WORK/R.DOC"));
    EXPECT_FALSE(Exists('A', "BRIEFCAS/C/TOP.TXT"));
}

TEST_F(TreeAddTest, TrailingBackslashOfTheRootIsDroppedInTheHostsBuffer) {
    Write('C', "D/A/ONE.TXT", "one");
    char root[] = "A:\\BRIEFCAS\\";
    EXPECT_EQ(KWADDSUBDIRECTORIES(root, "C:\\D", "*.*"), 0);
    EXPECT_STREQ(root, "A:\\BRIEFCAS");
    EXPECT_TRUE(Exists('A', "BRIEFCAS/C/D/A/ONE.TXT"));
}

}  // namespace

// A briefcase kept inside the tree being added is left out of the walk, so it
// is never copied into itself one level deeper on each run. The root is
// compared on the host, whatever case it is named in.
TEST_F(TreeAddTest, BriefcaseInsideTheTreeIsNotAddedIntoItself) {
    Write('C', "SUB/X.TXT", "x");
    Write('C', "BC/NOTE.TXT", "marker");
    for (const char* given : {"C:\\BC", "C:\\bc"}) {
        char root[16];
        std::snprintf(root, sizeof root, "%s", given);
        RecordingObserver observer;
        EXPECT_EQ(KWADDSUBDIRECTORIES(root, "C:", "*.*"), 0);
        EXPECT_EQ(observer.paths, std::vector<std::string>{"C:\\SUB\\X.TXT"}) << given;
    }
    EXPECT_TRUE(Exists('C', "BC/C/SUB/X.TXT"));
    EXPECT_FALSE(Exists('C', "BC/C/BC"));
}

// Files of one directory go into the briefcase directory the previous file
// left current; when that directory vanished in between, it is made again.
TEST_F(TreeAddTest, BriefcaseDirectoryRemovedBetweenTwoFilesIsMadeAgain) {
    Write('C', "D/A.TXT", "a");
    Write('C', "D/B.TXT", "b");
    kwdll::Briefcase handle(root_);
    ASSERT_EQ(kwdll::AddFile(handle, "C:\\D\\A.TXT", kwdll::kUnforced), kwdll::Status::kSuccess);
    kwtest::RemoveHostTree(Host('A', "BRIEFCAS/C"));
    EXPECT_EQ(kwdll::AddFile(handle, "C:\\D\\B.TXT", kwdll::kUnforced), kwdll::Status::kSuccess);
    EXPECT_EQ(kwtest::ReadHostFile(Host('A', "BRIEFCAS/C/D/B.TXT")), "b");
}
