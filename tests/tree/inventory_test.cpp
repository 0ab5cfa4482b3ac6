// The inventory and the count: what is listed, with which office path and
// stamp, what is left out, and allocation failure at every record.
#include "briefcase/tree/inventory.h"

#include <string>
#include <vector>

#include "briefcase/common/briefcase_handle.h"
#include "briefcase/common/directory_primitives.h"
#include "kwdll.h"
#include "platform/packed_date.h"
#include "tree_fixture.h"

namespace {

using treetest::CountingAllocator;
using treetest::CurrentPlace;
using treetest::TreeTest;

// Walks the list through its next links and copies each path in order; the list is only read here,
// so the caller still owns it and must free it with FreeEntryList.
std::vector<std::string> PathsOf(const kwdll::InventoryEntry* head) {
    std::vector<std::string> paths;
    for (; head != nullptr; head = head->next) paths.emplace_back(head->path);
    return paths;
}

class InventoryTest : public TreeTest {};

TEST_F(InventoryTest, ListsEveryFileBelowTheDriveLetterDirectoriesInWalkOrder) {
    // Files must sit under a drive-letter directory such as C or D to be listed, and the order
    // expected below is deepest subdirectory first, then the files of each parent.
    Write('A', "BRIEFCAS/INUSE.FLG", "marker");  // in the root: never listed
    Write('A', "BRIEFCAS/C/NAME.TXT", "12345", treetest::Moment(7, 4));
    Write('A', "BRIEFCAS/C/WORK/B.DOC", "b");
    Write('A', "BRIEFCAS/C/WORK/OLD/A.DOC", "a");
    Write('A', "BRIEFCAS/D/X.TXT", "x");

    kwdll::Briefcase handle(root_);
    kwdll::InventoryEntry* head = kwdll::BuildInventory(handle);
    EXPECT_EQ(PathsOf(head), (std::vector<std::string>{"C:\\WORK\\OLD\\A.DOC", "C:\\WORK\\B.DOC",
                                                       "C:\\NAME.TXT", "D:\\X.TXT"}));
    // Third record in walk order, NAME.TXT: five bytes, and its fixture moment is expected to pack
    // to 2024-05-17 10:07:04.
    const kwdll::InventoryEntry* name = head->next->next;
    EXPECT_EQ(name->stamp.size, 5u);
    EXPECT_EQ(name->stamp.modified.date, platform::MakePackedDate(2024, 5, 17));
    EXPECT_EQ(name->stamp.modified.time, platform::MakePackedTime(10, 7, 4));
    // BuildInventory also leaves the handle's tail pointing at the last record appended, whose
    // next link is null.
    EXPECT_EQ(handle.inventoryTail->next, nullptr);
    EXPECT_STREQ(handle.inventoryTail->path, "D:\\X.TXT");
    kwdll::FreeEntryList(head);
    // The count walks the same tree again on its own, after the list is freed, and agrees with the
    // four records.
    EXPECT_EQ(KWFILESINBRIEFCASE(root_), 4u);
}

TEST_F(InventoryTest, EmptyBriefcasesCountZero) {
    EXPECT_EQ(KWFILESINBRIEFCASE(root_), 0u);  // no subdirectories
    Write('A', "BRIEFCAS/ONLY.TXT", "x");
    EXPECT_EQ(KWFILESINBRIEFCASE(root_), 0u);  // only files in the root
    kwtest::MakeHostDirs(Host('A', "BRIEFCAS/C/EMPTY"));
    // A drive-letter directory with no files adds nothing to the count.
    EXPECT_EQ(KWFILESINBRIEFCASE(root_), 0u);
    char missing[] = "A:\\NOWHERE";
    // A root that does not exist counts zero rather than reporting an error.
    EXPECT_EQ(KWFILESINBRIEFCASE(missing), 0u);
}

TEST_F(InventoryTest, HiddenSystemAndNonPlainDirectoriesAreNotCounted) {
    Write('A', "BRIEFCAS/C/SEEN.TXT", "s");
    Write('A', "BRIEFCAS/C/.HIDDEN", "h");
    Write('A', "BRIEFCAS/C/.HIDDIR/IN.TXT", "h");
    Write('A', "BRIEFCAS/C/LOCKED/IN.TXT", "r");
    kwtest::SetHostWritable(Host('A', "BRIEFCAS/C/LOCKED"), false);  // 0x11: not entered
    EXPECT_EQ(KWFILESINBRIEFCASE(root_), 1u);

    if (!kwtest::HostSupportsUserXattr(Host('A', "BRIEFCAS"))) {
        GTEST_SKIP() << "no user extended attributes here: system bit not tried";
    }
    Write('A', "BRIEFCAS/C/SYSTEM.SYS", "y");
    // 0x04 is the DOS system bit: a system file is left out like a hidden one.
    ASSERT_TRUE(kwtest::SetHostDosAttrib(Host('A', "BRIEFCAS/C/SYSTEM.SYS"), "0x04"));
    Write('A', "BRIEFCAS/C/ARCHIVED/IN.TXT", "a");
    // A directory carrying the archive bit 0x20 is not a plain directory, so its file is not
    // counted and the total stays 1.
    ASSERT_TRUE(kwtest::SetHostDosAttrib(Host('A', "BRIEFCAS/C/ARCHIVED"), "0x20"));
    EXPECT_EQ(KWFILESINBRIEFCASE(root_), 1u);
}

TEST_F(InventoryTest, LongOfficePathsAreKeptWhole) {
    // Two 60-character directory names give an office path of 3 + 60 + 1 + 60 + 9 = 133
    // characters, which must come back unshortened.
    const std::string deep = "BRIEFCAS/C/" + std::string(60, 'L') + "/" + std::string(60, 'M');
    Write('A', (deep + "/FILE.TXT").c_str(), "x");
    kwdll::Briefcase handle(root_);
    kwdll::InventoryEntry* head = kwdll::BuildInventory(handle);
    const std::string expected =
        "C:\\" + std::string(60, 'L') + "\\" + std::string(60, 'M') + "\\FILE.TXT";
    EXPECT_EQ(PathsOf(head), (std::vector<std::string>{expected}));
    kwdll::FreeEntryList(head);
}

TEST_F(InventoryTest, FilesListedUpToTheLongestBriefcasePath) {
    // "A:\BRIEFCAS\C\D\" is 16 characters: a 239-character name makes a
    // briefcase path of exactly 255, one more is left out. Each record holds
    // its whole office path.
    const std::string fits(239, 'F');
    // 16 + 240 = 256 characters, one past the limit, so this file is missing from both the list
    // and the count of 2.
    const std::string over(240, 'G');
    Write('A', ("BRIEFCAS/C/D/" + fits).c_str(), "x");
    Write('A', ("BRIEFCAS/C/D/" + over).c_str(), "y");
    Write('A', "BRIEFCAS/C/D/SHORT.TXT", "z");
    kwdll::Briefcase handle(root_);
    kwdll::InventoryEntry* head = kwdll::BuildInventory(handle);
    EXPECT_EQ(PathsOf(head), (std::vector<std::string>{"C:\\D\\" + fits, "C:\\D\\SHORT.TXT"}));
    kwdll::FreeEntryList(head);
    EXPECT_EQ(KWFILESINBRIEFCASE(root_), 2u);
}

TEST_F(InventoryTest, DirectoryThatCannotBeEnteredIsSkippedNotSearchedElsewhere) {
    // Lower-case drive letters are refused by EnterDirectory. The walk must not
    // then count the files of whatever directory happens to be current.
    Write('A', "BRIEFCAS/C/X.TXT", "x");
    Write('C', "CWD/SUB/ONE.TXT", "1");
    Write('C', "CWD/SUB/TWO.TXT", "2");
    // The current directory now holds two files; a walk that fell back to it after refusing the
    // lower-case root would report 2 instead of 0.
    ASSERT_EQ(kwdll::EnterDirectory("C:\\CWD\\SUB"), kwdll::Status::kSuccess);
    char lower[] = "a:\\BRIEFCAS";
    EXPECT_EQ(KWFILESINBRIEFCASE(lower), 0u);
    EXPECT_EQ(KWFILESINBRIEFCASE(root_), 1u);
}

TEST_F(InventoryTest, CountRestoresCurrentPlace) {
    Write('A', "BRIEFCAS/C/WORK/B.DOC", "b");
    kwtest::MakeHostDirs(Host('C', "HOME"));
    ASSERT_EQ(kwdll::EnterDirectory("C:\\HOME"), kwdll::Status::kSuccess);
    // Snapshot of the current drive and directories; the count enters briefcase directories and
    // must put them back.
    const treetest::Place before = CurrentPlace();
    EXPECT_EQ(KWFILESINBRIEFCASE(root_), 1u);
    EXPECT_EQ(CurrentPlace(), before);
}

TEST_F(InventoryTest, AllocationFailureAtAnyRecordFreesEverythingOnce) {
    Write('A', "BRIEFCAS/C/TOP.TXT", "t");
    Write('A', "BRIEFCAS/C/A/B/C/D/DEEP1.TXT", "1");
    Write('A', "BRIEFCAS/C/A/B/C/D/DEEP2.TXT", "2");
    Write('A', "BRIEFCAS/C/A/B/MID.TXT", "m");
    Write('A', "BRIEFCAS/D/Z/LAST.TXT", "z");
    long records = 0;
    {
        CountingAllocator counting;
        EXPECT_EQ(KWFILESINBRIEFCASE(root_), 5u);
        // Each record costs one allocation attempt, so five files give five attempts, which the
        // loop below uses as the number of failure points.
        records = counting.Attempts();
        EXPECT_EQ(counting.Live(), 0u);
        EXPECT_EQ(counting.StrayReleases(), 0);
    }
    ASSERT_EQ(records, 5);
    for (long failAt = 0; failAt < records; ++failAt) {
        SCOPED_TRACE(failAt);
        // Failing the attempt at index failAt: the count then reports 0, every record already made
        // is released exactly once, and the current place is restored.
        CountingAllocator failing(failAt);
        const treetest::Place before = CurrentPlace();
        EXPECT_EQ(KWFILESINBRIEFCASE(root_), 0u);
        EXPECT_EQ(failing.Live(), 0u);
        EXPECT_EQ(failing.StrayReleases(), 0);
        EXPECT_EQ(CurrentPlace(), before);
    }
    // The walk itself reports 21 and leaves nothing allocated.
    CountingAllocator failing(records - 1);
    // Calling CollectInventory directly shows the status behind a zero count, with nothing left
    // allocated after the last record fails.
    kwdll::Briefcase handle(root_);
    EXPECT_EQ(kwdll::CollectInventory(handle, handle.Root()), kwdll::Status::kListAllocationFailed);
    EXPECT_EQ(failing.Live(), 0u);
}

}  // namespace
