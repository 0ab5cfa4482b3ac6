// What the briefcase host takes from the library: owned lists that walk in the
// builders' order and release every record once, moves included, and the one
// rule for which side is newer.
#include "briefcase/tree/host_lists.h"

#include <string>
#include <utility>
#include <vector>

#include "briefcase/common/briefcase_handle.h"
#include "briefcase/transfer/newer_side.h"
#include "platform/packed_date.h"
#include "tree_fixture.h"

namespace {

using treetest::TreeTest;

std::vector<std::string> NamesOf(const kwdll::DriveLetterList& list) {
    std::vector<std::string> names;
    for (const kwdll::DriveLetterEntry& entry : list) names.emplace_back(entry.name);
    return names;
}

class HostListsTest : public TreeTest {};

// Each list is released once, moves included: the sanitizer build sees a
// record freed twice or never.
TEST_F(HostListsTest, DriveLetterListWalksInSearchOrderAndOwnsItsRecords) {
    Write('A', "BRIEFCAS/D/X.TXT", "x");
    Write('A', "BRIEFCAS/C/WORK/B.DOC", "b");
    Write('A', "BRIEFCAS/E/Y.TXT", "y");
    kwdll::Briefcase handle(root_);
    kwdll::DriveLetterList list = kwdll::DriveLetterDirectories(handle);
    kwdll::DriveLetterList moved = std::move(list);
    EXPECT_TRUE(list.empty());  // a moved-from list owns nothing
    EXPECT_EQ(NamesOf(moved), (std::vector<std::string>{"C", "D", "E"}));
    moved = kwdll::DriveLetterDirectories(handle);  // the first list goes as the second comes
    EXPECT_EQ(NamesOf(moved).size(), 3u);
}

TEST_F(HostListsTest, EmptyBriefcaseGivesAnEmptyList) {
    kwdll::Briefcase handle(root_);
    const kwdll::DriveLetterList list = kwdll::DriveLetterDirectories(handle);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(list.begin(), list.end());
}

TEST(NewerSideTest, DateDecidesThenTime) {
    using kwdll::NewerSide;
    using platform::MakePackedDate;
    using platform::MakePackedTime;
    struct Case {
        const char* what;
        platform::PackedDateTime first;
        platform::PackedDateTime second;
        NewerSide expected;
    };
    const uint16_t noon = MakePackedTime(12, 0, 0);
    const uint16_t day = MakePackedDate(2024, 5, 17);
    const Case cases[] = {
        {"same moment", {day, noon}, {day, noon}, NewerSide::kNeither},
        {"a day later", {MakePackedDate(2024, 5, 18), noon}, {day, noon}, NewerSide::kFirst},
        {"month beats day",
         {MakePackedDate(2024, 1, 31), noon},
         {MakePackedDate(2024, 2, 1), noon},
         NewerSide::kSecond},
        {"date beats time",
         {MakePackedDate(2024, 5, 18), MakePackedTime(0, 0, 0)},
         {day, MakePackedTime(23, 59, 58)},
         NewerSide::kFirst},
        {"two seconds", {day, MakePackedTime(12, 0, 2)}, {day, noon}, NewerSide::kFirst},
        {"minute beats seconds",
         {day, MakePackedTime(11, 59, 58)},
         {day, MakePackedTime(12, 0, 0)},
         NewerSide::kSecond},
        {"last year the date holds",
         {MakePackedDate(2107, 12, 31), noon},
         {MakePackedDate(2106, 12, 31), noon},
         NewerSide::kFirst},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(kwdll::CompareStamps(c.first, c.second), c.expected);
        // The rule is the same whichever side is asked first.
        const NewerSide swapped = c.expected == NewerSide::kFirst    ? NewerSide::kSecond
                                  : c.expected == NewerSide::kSecond ? NewerSide::kFirst
                                                                     : NewerSide::kNeither;
        EXPECT_EQ(kwdll::CompareStamps(c.second, c.first), swapped);
    }
}

}  // namespace
