// The changed and missing lists: what each lists, the stamps its records
// carry, the sibling-skipping rule, and allocation failure.
#include "briefcase/tree/reconciliation.h"

#include <string>
#include <vector>

#include "briefcase/common/briefcase_handle.h"
#include "briefcase/common/library_state.h"
#include "platform/packed_date.h"
#include "tree_fixture.h"

namespace {

using treetest::CountingAllocator;
using treetest::CurrentPlace;
using treetest::Moment;
using treetest::TreeTest;

struct Record {
    std::string path;
    uint16_t time;
    uint16_t date;
    uint64_t size;
    friend bool operator==(const Record&, const Record&) = default;
};

// Copies a list and frees it.
std::vector<Record> Take(kwdll::InventoryEntry* head) {
    std::vector<Record> records;
    for (const kwdll::InventoryEntry* entry = head; entry != nullptr; entry = entry->next) {
        records.push_back({entry->path, entry->stamp.modified.time, entry->stamp.modified.date,
                           entry->stamp.size});
    }
    kwdll::FreeEntryList(head);
    return records;
}

std::vector<std::string> Paths(const std::vector<Record>& records) {
    std::vector<std::string> paths;
    for (const Record& record : records) paths.push_back(record.path);
    return paths;
}

Record At(const char* path, int minute, uint64_t size) {
    const platform::PackedDateTime stamp = platform::PackTime(Moment(minute));
    return {path, stamp.time, stamp.date, size};
}

class ReconciliationTest : public TreeTest {
  protected:
    std::vector<Record> Changed() {
        kwdll::Briefcase handle(root_);
        return Take(kwdll::ListChangedFiles(handle));
    }
    std::vector<Record> Missing() {
        kwdll::Briefcase handle(root_);
        return Take(kwdll::ListMissingFiles(handle));
    }
};

TEST_F(ReconciliationTest, ChangedListsEachKindOfDifferenceWithTheCopysStamp) {
    // Same contents, time differs: listed on the stamp alone.
    Write('C', "W/TIME.TXT", "same", Moment(3));
    Write('A', "BRIEFCAS/C/W/TIME.TXT", "same", Moment(1));
    // Same stamp and size, one byte differs: listed after reading.
    Write('C', "W/BYTES.TXT", "abcd");
    Write('A', "BRIEFCAS/C/W/BYTES.TXT", "abce");
    // Same stamp, different size.
    Write('C', "W/SIZE.TXT", "long text");
    Write('A', "BRIEFCAS/C/W/SIZE.TXT", "short");
    // Identical: not listed. No office file: not listed.
    Write('C', "W/SAME.TXT", "same");
    Write('A', "BRIEFCAS/C/W/SAME.TXT", "same");
    Write('A', "BRIEFCAS/C/W/ORPHAN.TXT", "orphan");
    // The office file is looked up as DOS does, ignoring case.
    Write('C', "W/CASE.TXT", "office", Moment(5));
    Write('A', "BRIEFCAS/C/W/case.txt", "office", Moment(4));
    // A copy in the drive-letter directory is compared with the drive's root.
    Write('C', "ROOT.TXT", "office root", Moment(9));
    Write('A', "BRIEFCAS/C/ROOT.TXT", "briefcase root", Moment(8));

    const kwdll::Status lastStatus = kwdll::LastStatus();
    const treetest::Place before = CurrentPlace();
    EXPECT_EQ(Changed(),
              (std::vector<Record>{At("C:\\W\\BYTES.TXT", 0, 4), At("C:\\W\\SIZE.TXT", 0, 5),
                                   At("C:\\W\\TIME.TXT", 1, 4), At("C:\\W\\case.txt", 4, 6),
                                   At("C:\\ROOT.TXT", 8, 14)}));
    EXPECT_EQ(CurrentPlace(), before);
    EXPECT_EQ(kwdll::LastStatus(), lastStatus);
}

TEST_F(ReconciliationTest, ChangedSkipsDirectoriesWhoseOfficeDirectoryIsMissing) {
    Write('A', "BRIEFCAS/C/GONE/A.TXT", "a", Moment(1));
    Write('C', "HERE/B.TXT", "b", Moment(2));
    Write('A', "BRIEFCAS/C/HERE/B.TXT", "b", Moment(1));
    EXPECT_EQ(Paths(Changed()), (std::vector<std::string>{"C:\\HERE\\B.TXT"}));
}

TEST_F(ReconciliationTest, MissingListsOfficeFilesWithoutCopiesWithTheOfficeStamp) {
    Write('C', "W/A.TXT", "a");
    Write('C', "W/B.TXT", "bee", Moment(6));
    Write('C', "W/.HIDDEN", "h");
    kwtest::MakeHostDirs(Host('C', "W/SUBDIR"));
    Write('A', "BRIEFCAS/C/W/A.TXT", "a");
    // A briefcase directory without files reports nothing, however full its
    // office directory is.
    Write('C', "EMPTY/X.TXT", "x");
    kwtest::MakeHostDirs(Host('A', "BRIEFCAS/C/EMPTY"));
    // Names compare byte for byte: b.txt in the briefcase is not B.TXT.
    Write('C', "CASE/B.TXT", "B");
    Write('A', "BRIEFCAS/C/CASE/b.txt", "b");

    const kwdll::Status lastStatus = kwdll::LastStatus();
    const treetest::Place before = CurrentPlace();
    EXPECT_EQ(Missing(),
              (std::vector<Record>{At("C:\\CASE\\B.TXT", 0, 1), At("C:\\W\\B.TXT", 6, 3)}));
    EXPECT_EQ(CurrentPlace(), before);
    EXPECT_EQ(kwdll::LastStatus(), lastStatus);
}

TEST_F(ReconciliationTest, MissingInADriveRootUsesOneBackslash) {
    Write('C', "KEPT.TXT", "k");
    Write('C', "NEW.TXT", "n");
    Write('A', "BRIEFCAS/C/KEPT.TXT", "k");
    EXPECT_EQ(Paths(Missing()), (std::vector<std::string>{"C:\\NEW.TXT"}));
}

TEST_F(ReconciliationTest, UnenterableOfficeDirectoryEndsItsParentsHandling) {
    // Below P: A, B, C2 and D, each with a copy and an office file that has
    // none. B's office directory is missing: B's files and its later siblings
    // C2 and D (with everything below them) are not handled. A, handled before
    // B, still is, and so are P's own files and the tree beside P.
    for (const char* dir : {"A", "B", "C2/SUB", "D"}) {
        Write('A', (std::string("BRIEFCAS/C/P/") + dir + "/COPY.TXT").c_str(), "c");
        Write('C', (std::string("P/") + dir + "/OFFICE.TXT").c_str(), "o");
    }
    kwtest::RemoveHostTree(Host('C', "P/B"));
    Write('A', "BRIEFCAS/C/P/PARENT.TXT", "p");
    Write('C', "P/OTHER.TXT", "o");
    Write('A', "BRIEFCAS/C/Q/COPY.TXT", "c");
    Write('C', "Q/OFFICE.TXT", "o");

    EXPECT_EQ(Paths(Missing()),
              (std::vector<std::string>{"C:\\P\\A\\OFFICE.TXT", "C:\\P\\OTHER.TXT",
                                        "C:\\Q\\OFFICE.TXT"}));
}

TEST_F(ReconciliationTest, AllocationFailureAtAnyRecordFreesEverythingOnce) {
    Write('C', "W/A.TXT", "a", Moment(2));
    Write('A', "BRIEFCAS/C/W/A.TXT", "a", Moment(1));
    Write('C', "W/DEEP/ER/X.TXT", "x");
    Write('C', "W/DEEP/ER/Y.TXT", "y");
    Write('A', "BRIEFCAS/C/W/DEEP/ER/X.TXT", "x", Moment(3));
    Write('C', "V/ONE.TXT", "1");
    Write('C', "V/TWO.TXT", "2");
    Write('A', "BRIEFCAS/C/V/ONE.TXT", "1", Moment(4));

    using List = kwdll::InventoryEntry* (*)(kwdll::Briefcase&);
    for (List list : {List{kwdll::ListChangedFiles}, List{kwdll::ListMissingFiles}}) {
        long allocations = 0;
        {
            CountingAllocator counting;
            kwdll::Briefcase handle(root_);
            EXPECT_FALSE(Take(list(handle)).empty());
            allocations = counting.Attempts();
            EXPECT_EQ(counting.Live(), 0u);
        }
        ASSERT_GT(allocations, 1);
        for (long failAt = 0; failAt < allocations; ++failAt) {
            SCOPED_TRACE(failAt);
            CountingAllocator failing(failAt);
            const treetest::Place before = CurrentPlace();
            kwdll::Briefcase handle(root_);
            EXPECT_EQ(list(handle), nullptr);
            EXPECT_EQ(failing.Live(), 0u);
            EXPECT_EQ(failing.StrayReleases(), 0);
            EXPECT_EQ(CurrentPlace(), before);
        }
    }
}

}  // namespace
