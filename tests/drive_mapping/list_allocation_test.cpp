// A list entry that cannot be allocated ends the list: the entries built so
// far are handed over whole and nothing leaks (the sanitizer build checks the
// leaks). The nothrow allocation is replaced for this program only, so that
// the N-th list entry can be made to fail.
#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "briefcase/drives/drive_mapping.h"
#include "drive_mapping_fixture.h"

namespace {

// Fails the allocation with this index (counting from 0) of the armed size.
size_t g_armedSize = 0;
int g_failAt = -1;

class FailingEntry {
  public:
    FailingEntry(size_t size, int failAt) {
        g_armedSize = size;
        g_failAt = failAt;
    }
    ~FailingEntry() { g_failAt = -1; }
};

}  // namespace

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    if (g_failAt >= 0 && size == g_armedSize && g_failAt-- == 0) return nullptr;
    try {
        return ::operator new(size);
    } catch (...) {
        return nullptr;
    }
}

namespace {

using drive_mapping_test::TakeNames;
using Names = std::vector<std::string>;

class ListAllocationTest : public drive_mapping_test::BriefcaseOnD {};

TEST_F(ListAllocationTest, MarkerLettersStopAtTheFailedEntry) {
    kwtest::WriteHostFile(Marker(), "DEFG");
    {
        FailingEntry failing(sizeof(kwdll::DriveLetterEntry), 2);
        EXPECT_EQ(TakeNames(kwdll::ReadInUseLetters(briefcase_)), (Names{"D", "E"}));
    }
    {
        FailingEntry failing(sizeof(kwdll::DriveLetterEntry), 0);
        EXPECT_EQ(kwdll::ReadInUseLetters(briefcase_), nullptr);
    }
}

TEST_F(ListAllocationTest, DirectoryListStopsAtTheFailedEntry) {
    for (const char* name : {"C", "D", "E"}) kwtest::MakeHostDirs(Host(name));
    FailingEntry failing(sizeof(kwdll::DriveLetterEntry), 1);
    EXPECT_EQ(TakeNames(kwdll::ListDriveLetterDirectories(briefcase_)), (Names{"C"}));
}

TEST_F(ListAllocationTest, FixedDriveListStopsAtTheFailedEntry) {
    FailingEntry failing(sizeof(kwdll::FixedDriveEntry), 1);
    kwdll::FixedDriveEntry* list = kwdll::ListFixedDrives();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->letter, 'C');
    EXPECT_EQ(list->next, nullptr);
    kwdll::FreeFixedDriveList(list);
}

}  // namespace
