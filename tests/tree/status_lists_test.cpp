// The status lists from one walk: the changed list as its own walk gives it
// (order, stamps), hidden and unnamable entries, and contents compared on
// several threads.
#include "briefcase/tree/status_lists.h"

#include <string>
#include <vector>

#include "briefcase/common/briefcase_handle.h"
#include "briefcase/tree/reconciliation.h"
#include "platform/packed_date.h"
#include "tree_fixture.h"

namespace {

using treetest::CurrentPlace;
using treetest::Moment;
using treetest::TreeTest;

struct Row {
    std::string path;
    uint16_t date;
    uint16_t time;
    uint64_t size;
    friend bool operator==(const Row&, const Row&) = default;
};

std::vector<Row> Take(kwdll::InventoryEntry* head) {
    std::vector<Row> rows;
    for (const kwdll::InventoryEntry* entry = head; entry != nullptr; entry = entry->next) {
        rows.push_back({entry->path, entry->stamp.modified.date, entry->stamp.modified.time,
                        entry->stamp.size});
    }
    kwdll::FreeEntryList(head);
    return rows;
}

template <typename Entry, typename Stamp>
std::vector<Row> Rows(const std::vector<Entry>& entries, Stamp Entry::*stamp) {
    std::vector<Row> rows;
    for (const Entry& entry : entries) {
        const kwdll::FileStamp& side = entry.*stamp;
        rows.push_back({entry.officePath, side.modified.date, side.modified.time, side.size});
    }
    return rows;
}

std::vector<std::string> Paths(const std::vector<kwdll::SurveyedEntry>& entries) {
    std::vector<std::string> paths;
    for (const kwdll::SurveyedEntry& entry : entries) {
        paths.push_back(entry.officePath + (entry.inBriefcase ? " (briefcase)" : ""));
    }
    return paths;
}

class StatusListsTest : public TreeTest {
  protected:
    kwdll::StatusLists Collect() {
        kwdll::Briefcase handle(root_);
        return kwdll::CollectStatusLists(handle);
    }
    std::vector<Row> Changed() {
        kwdll::Briefcase handle(root_);
        return Take(kwdll::ListChangedFiles(handle));
    }
};

TEST_F(StatusListsTest, OneWalkGivesWhatEachListGives) {
    Write('C', "W/TIME.TXT", "same", Moment(3));
    Write('A', "BRIEFCAS/C/W/TIME.TXT", "same", Moment(1));
    Write('C', "W/BYTES.TXT", "abcd");
    Write('A', "BRIEFCAS/C/W/BYTES.TXT", "abce");
    Write('C', "W/SAME.TXT", "same");
    Write('A', "BRIEFCAS/C/W/SAME.TXT", "same");
    Write('C', "W/CASE.TXT", "office", Moment(5));
    Write('A', "BRIEFCAS/C/W/case.txt", "office", Moment(4));
    Write('A', "BRIEFCAS/C/W/ORPHAN.TXT", "orphan", Moment(6));
    Write('C', "W/NEW.TXT", "new", Moment(7));
    Write('C', "W/.HIDDEN", "h");
    Write('A', "BRIEFCAS/C/W/.KEPT", "k");
    Write('C', "W/o:ffice.txt", "no DOS name");
    Write('A', "BRIEFCAS/C/W/b:riefcase.txt", "no DOS name");
    Write('C', "W/.d:ot", "hidden first");
    Write('C', "ROOT.TXT", "office root", Moment(9));
    Write('A', "BRIEFCAS/C/ROOT.TXT", "briefcase root", Moment(8));
    // A changed list that looks at every sibling: B's office directory is gone.
    for (const char* dir : {"A", "B", "C2/SUB", "D"}) {
        Write('A', (std::string("BRIEFCAS/C/P/") + dir + "/COPY.TXT").c_str(), "c", Moment(1));
        Write('C', (std::string("P/") + dir + "/COPY.TXT").c_str(), "c", Moment(2));
        Write('C', (std::string("P/") + dir + "/OFFICE.TXT").c_str(), "o");
    }
    kwtest::RemoveHostTree(Host('C', "P/B"));
    Write('A', "BRIEFCAS/C/P/PARENT.TXT", "p");
    Write('C', "P/OTHER.TXT", "o");

    const treetest::Place before = CurrentPlace();
    const kwdll::StatusLists lists = Collect();
    EXPECT_EQ(CurrentPlace(), before);

    EXPECT_EQ(Rows(lists.changed, &kwdll::ChangedCopy::copy), Changed());
    // Spelled out once, so that the comparison above is not of two empty lists.
    std::vector<std::string> changedPaths;
    for (const kwdll::ChangedCopy& copy : lists.changed) changedPaths.push_back(copy.officePath);
    EXPECT_EQ(changedPaths,
              (std::vector<std::string>{"C:\\P\\A\\COPY.TXT", "C:\\P\\C2\\SUB\\COPY.TXT",
                                        "C:\\P\\D\\COPY.TXT", "C:\\W\\BYTES.TXT", "C:\\W\\TIME.TXT",
                                        "C:\\W\\case.txt", "C:\\ROOT.TXT"}));
    // Each carries the office file it was compared with.
    const platform::PackedDateTime office = platform::PackTime(Moment(5));
    EXPECT_EQ(lists.changed[5].office.modified.date, office.date);
    EXPECT_EQ(lists.changed[5].office.modified.time, office.time);
    EXPECT_EQ(lists.changed[5].office.size, 6u);

    EXPECT_EQ(Paths(lists.hidden),
              (std::vector<std::string>{"C:\\W\\.KEPT (briefcase)", "C:\\W\\.HIDDEN"}));
    std::vector<std::string> unnamable;
    for (const kwdll::UnnamableEntry& entry : lists.unnamable) {
        unnamable.push_back(entry.officeDirectory + " " + entry.hostName +
                            (entry.inBriefcase ? " (briefcase)" : ""));
    }
    EXPECT_EQ(unnamable,
              (std::vector<std::string>{"C:\\W b:riefcase.txt (briefcase)", "C:\\W o:ffice.txt"}));
}

TEST_F(StatusListsTest, ContentsComparedTogetherKeepTheWalkOrder) {
    // Enough copies with equal stamps in one directory to be shared among
    // threads; a few differ, past the first block of a larger file too.
    const std::string large = kwtest::Pattern(200 * 1024, 7);
    std::vector<std::string> expected;
    for (int i = 0; i < 40; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "F%02d.BIN", i);
        std::string office = i % 10 == 3 ? large : "file " + std::to_string(i);
        std::string copy = office;
        if (i == 13 || i == 23) copy[copy.size() - 1] ^= 1;  // the last byte
        if (i == 33) copy[100000] ^= 1;                      // in the middle
        if (i == 17) copy[0] = '!';
        Write('C', (std::string("W/") + name).c_str(), office);
        Write('A', (std::string("BRIEFCAS/C/W/") + name).c_str(), copy);
        if (i == 13 || i == 17 || i == 23 || i == 33) {
            expected.push_back(std::string("C:\\W\\") + name);
        }
    }

    const kwdll::StatusLists lists = Collect();
    std::vector<std::string> paths;
    for (const kwdll::ChangedCopy& copy : lists.changed) paths.push_back(copy.officePath);
    EXPECT_EQ(paths, expected);
    EXPECT_EQ(Rows(lists.changed, &kwdll::ChangedCopy::copy), Changed());
}

// Pairs the caller knows to be the same (as the sync record vouches for them)
// are not read: a difference in their bytes is then not seen. The question is
// asked only of pairs whose stamps agree, with the office file's path.
TEST_F(StatusListsTest, InvalidHandleGivesEmptyLists) {
    char bare[] = "A:\\";
    kwdll::Briefcase handle(bare);
    const kwdll::StatusLists lists = kwdll::CollectStatusLists(handle);
    EXPECT_TRUE(lists.changed.empty() && lists.hidden.empty() && lists.unnamable.empty());
}

}  // namespace
