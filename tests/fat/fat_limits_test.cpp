// Where the stick says no: a name it already holds under another case, and
// the end of its space. Either way a failed add changes nothing on the stick,
// and what is on it still goes back.
#include <set>
#include <string>

#include "briefcase/common/briefcase_handle.h"
#include "briefcase/transfer/file_transfer.h"
#include "briefcase/tree/inventory.h"
#include "briefcase/tree/reconciliation.h"
#include "fat_stick_fixture.h"

namespace {

using fattest::At;
using fattest::Entries;
using fattest::FatStickTest;
using fattest::Pattern;
using kwtest::HostExists;
using kwtest::ReadHostFile;

class FatLimits : public FatStickTest {
  protected:
    uint32_t Count() {
        kwdll::Briefcase handle(root_);
        return kwdll::CountBriefcaseFiles(handle);
    }
    std::set<std::string> Changed() {
        kwdll::Briefcase handle(root_);
        std::set<std::string> paths;
        kwdll::InventoryEntry* head = kwdll::ListChangedFiles(handle);
        for (const kwdll::InventoryEntry* entry = head; entry != nullptr; entry = entry->next)
            paths.insert(entry->path);
        kwdll::FreeEntryList(head);
        return paths;
    }
};

// The stick holds one name per folder whatever its case: the second of two
// office names that differ only in case cannot have a copy of its own there,
// so its add fails, forced or not, and the first one's copy stays as it was.
TEST_P(FatLimits, NamesDifferingOnlyInCaseNeverShareACopy) {
    Put(Office("inc/xt_CONN.h"), "upper case contents", At(9, 0, 0));
    Put(Office("inc/xt_conn.h"), "lower case contents", At(9, 0, 0));
    ASSERT_EQ(Add("C:\\inc\\xt_CONN.h"), 0);

    for (const kwdll::Force force : {kwdll::kUnforced, kwdll::kForced}) {
        SCOPED_TRACE(force == kwdll::kForced ? "forced" : "unforced");
        const uint16_t status = Add("C:\\inc\\xt_conn.h", force);
        EXPECT_NE(status, 0);
        EXPECT_TRUE(status < 11 || status > 15) << status;  // not a comparison with the other file
        EXPECT_EQ(Entries(Stick("BRIEFCAS/C/inc")), std::set<std::string>{"xt_CONN.h"});
        EXPECT_EQ(ReadHostFile(Stick("BRIEFCAS/C/inc/xt_CONN.h")), "upper case contents");
    }
    EXPECT_EQ(Count(), 1u);

    // The copy there still belongs to xt_CONN.h and goes back to it alone.
    Put(Stick("BRIEFCAS/C/inc/xt_CONN.h"), "upper, edited on the stick", At(10, 0, 0));
    EXPECT_EQ(Return("A:\\BRIEFCAS\\C\\inc\\xt_CONN.h"), 0);
    EXPECT_EQ(ReadHostFile(Office("inc/xt_CONN.h")), "upper, edited on the stick");
    EXPECT_EQ(ReadHostFile(Office("inc/xt_conn.h")), "lower case contents");
}

TEST_P(FatLimits, FullStickKeepsNothingPartialAndStillReturns) {
    Put(Office("W/KEEP.TXT"), "kept as it was", At(9, 0, 0));
    Put(Office("W/BACK.TXT"), "version 1", At(9, 0, 0));
    ASSERT_EQ(Add("C:\\W\\KEEP.TXT"), 0);
    ASSERT_EQ(Add("C:\\W\\BACK.TXT"), 0);
    Put(Stick("BRIEFCAS/C/W/BACK.TXT"), "version 2, edited on the stick", At(18, 0, 0));

    // Office files larger than what is left on the stick.
    Put(Office("W/BIG.BIN"), Pattern(600 * 1024), At(9, 0, 0));
    Put(Office("W/KEEP.TXT"), Pattern(600 * 1024, 2), At(11, 0, 0));
    stick_->FillLeaving(100 * 1024);
    const uint64_t freeBefore = stick_->FreeBytes();

    EXPECT_EQ(Add("C:\\W\\BIG.BIN"), 10);
    EXPECT_EQ(Add("C:\\W\\KEEP.TXT", kwdll::kForced), 10);

    // No partial copy, no temporary file, the old copy untouched, the space given back.
    EXPECT_EQ(Entries(Stick("BRIEFCAS/C/W")), (std::set<std::string>{"BACK.TXT", "KEEP.TXT"}));
    EXPECT_EQ(ReadHostFile(Stick("BRIEFCAS/C/W/KEEP.TXT")), "kept as it was");
    EXPECT_EQ(StampOf(Stick("BRIEFCAS/C/W/KEEP.TXT")), Packed(At(9, 0, 0)));
    EXPECT_EQ(stick_->FreeBytes(), freeBefore);
    EXPECT_EQ(Count(), 2u);
    EXPECT_EQ(Changed(), (std::set<std::string>{"C:\\W\\BACK.TXT", "C:\\W\\KEEP.TXT"}));
    // KEEP.TXT is listed because its office file is newer; an unforced return
    // therefore leaves the office file alone.
    EXPECT_EQ(Return("A:\\BRIEFCAS\\C\\W\\KEEP.TXT"), 12);
    EXPECT_TRUE(ReadHostFile(Office("W/KEEP.TXT")) == Pattern(600 * 1024, 2));

    // What the stick holds still goes back, full as it is.
    EXPECT_EQ(Return("A:\\BRIEFCAS\\C\\W\\BACK.TXT"), 0);
    EXPECT_EQ(ReadHostFile(Office("W/BACK.TXT")), "version 2, edited on the stick");
    EXPECT_FALSE(HostExists(Stick("BRIEFCAS/C/W/BACK.TXT")));
}

FAT_STICK_TYPES(FatLimits);

}  // namespace
