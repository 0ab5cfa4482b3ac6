// Cleanup of empty briefcase directories and KWDELETEFILE.
#include "briefcase/tree/cleanup.h"

#include "briefcase/common/directory_primitives.h"
#include "briefcase/common/library_state.h"
#include "kwdll.h"
#include "tree_fixture.h"

namespace {

using treetest::CurrentPlace;
using treetest::TreeTest;

class CleanupTest : public TreeTest {};

TEST_F(CleanupTest, EmptyBranchesGoTheRootAndEveryFileStay) {
    kwtest::MakeHostDirs(Host('A', "BRIEFCAS/C/TEMP/DEEPER/STILL"));
    kwtest::MakeHostDirs(Host('A', "BRIEFCAS/D/EMPTY"));
    Write('A', "BRIEFCAS/C/DATA/A.TXT", "a");
    Write('A', "BRIEFCAS/E/F/G/H.TXT", "h");
    Write('A', "BRIEFCAS/INUSE.FLG", "in use");

    kwtest::MakeHostDirs(Host('C', "HOME"));
    ASSERT_EQ(kwdll::EnterDirectory("C:\\HOME"), kwdll::Status::kSuccess);
    const treetest::Place before = CurrentPlace();
    EXPECT_EQ(KWCLEANUPBRIEFCASE(root_), 0);
    EXPECT_EQ(CurrentPlace(), before);

    EXPECT_FALSE(Exists('A', "BRIEFCAS/C/TEMP"));
    EXPECT_FALSE(Exists('A', "BRIEFCAS/D"));
    EXPECT_TRUE(Exists('A', "BRIEFCAS/C/DATA/A.TXT"));
    EXPECT_TRUE(Exists('A', "BRIEFCAS/E/F/G/H.TXT"));
    EXPECT_TRUE(Exists('A', "BRIEFCAS/INUSE.FLG"));

    // Nothing below the root holds a file any more: all of it goes, the root stays.
    ASSERT_EQ(std::remove(Host('A', "BRIEFCAS/C/DATA/A.TXT").c_str()), 0);
    ASSERT_EQ(std::remove(Host('A', "BRIEFCAS/E/F/G/H.TXT").c_str()), 0);
    EXPECT_EQ(KWCLEANUPBRIEFCASE(root_), 0);
    EXPECT_FALSE(Exists('A', "BRIEFCAS/C"));
    EXPECT_FALSE(Exists('A', "BRIEFCAS/E"));
    EXPECT_TRUE(Exists('A', "BRIEFCAS"));
}

TEST_F(CleanupTest, HiddenFileKeepsItsDirectory) {
    // The search does not show the hidden file, but the removal still fails.
    Write('A', "BRIEFCAS/C/KEEP/.hidden", "h");
    EXPECT_EQ(KWCLEANUPBRIEFCASE(root_), 0);
    EXPECT_TRUE(Exists('A', "BRIEFCAS/C/KEEP/.hidden"));
}

TEST_F(CleanupTest, RestoreFailureIsSeven) {
    // The held directory lies in the briefcase and is empty: cleanup removes it,
    // so it cannot be made current again.
    kwtest::MakeHostDirs(Host('A', "BRIEFCAS/C/GONE"));
    ASSERT_EQ(kwdll::EnterDirectory("A:\\BRIEFCAS\\C\\GONE"), kwdll::Status::kSuccess);
    EXPECT_EQ(KWCLEANUPBRIEFCASE(root_), 7);
    EXPECT_FALSE(Exists('A', "BRIEFCAS/C"));
}

TEST_F(CleanupTest, DeleteFileRemovesOnlyWhatItCanOpen) {
    Write('C', "GONE.TXT", "bye");
    KWDELETEFILE("C:\\GONE.TXT");
    EXPECT_FALSE(Exists('C', "GONE.TXT"));
    EXPECT_EQ(kwdll::LastStatus(), kwdll::Status::kSuccess);

    kwdll::SetLastStatus(static_cast<kwdll::Status>(42));
    KWDELETEFILE("C:\\NEVER.TXT");  // cannot be opened: nothing happens
    EXPECT_EQ(kwdll::StatusCode(kwdll::LastStatus()), 42);
    KWDELETEFILE(nullptr);
    EXPECT_EQ(kwdll::StatusCode(kwdll::LastStatus()), 42);

    kwtest::MakeHostDirs(Host('C', "DIR"));
    KWDELETEFILE("C:\\DIR");
    EXPECT_TRUE(Exists('C', "DIR"));

    Write('C', "LOCKED.TXT", "keep");
    kwtest::SetHostWritable(Host('C', "LOCKED.TXT"), false);
    KWDELETEFILE("C:\\LOCKED.TXT");  // read-only: refused, reported nowhere but the last status
    EXPECT_TRUE(Exists('C', "LOCKED.TXT"));
    EXPECT_EQ(kwdll::LastStatus(), kwdll::Status::kFailure);
}

}  // namespace
