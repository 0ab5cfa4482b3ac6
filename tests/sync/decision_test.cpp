// The decision table of sync: (record row, office side, briefcase side) to an
// action, and which sides it must read to tell a touch from an edit.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "briefcase/sync/decision.h"

namespace {

using kwdll::FileStamp;
using kwdll::sync::Decide;
using kwdll::sync::HashesNeeded;
using kwdll::sync::RecordedCopy;
using kwdll::sync::SideState;
using kwdll::sync::SyncAction;

// The three stamps share the first field. kLater differs from kThen only in the second field, and
// kLonger also changes the size from 10 to 12.
constexpr FileStamp kThen{0x5A21, 0x6000, 10};    // both sides at the last sync
constexpr FileStamp kLater{0x5A21, 0x7000, 10};   // a later date, the same size
constexpr FileStamp kLonger{0x5A21, 0x7000, 12};  // a later date, another size
// The hashes are labels only: kRecorded matches the row, while kEdit and kOtherEdit are two
// different contents.
constexpr uint64_t kRecorded = 111;
constexpr uint64_t kEdit = 222;
constexpr uint64_t kOtherEdit = 333;

// The record used by every case that has a row: both sides stamped kThen with the hash kRecorded.
const RecordedCopy kRow{"C:\\W\\A.TXT", kThen, kThen, kRecorded};

// A side without a hash stands for one that was not read. A side given as std::nullopt instead
// means the file is absent.
std::optional<SideState> Side(FileStamp stamp, std::optional<uint64_t> hash = std::nullopt) {
    return SideState{stamp, hash};
}

// withRow selects kRow or a null record.
struct Case {
    const char* name;
    bool withRow;
    std::optional<SideState> office;
    std::optional<SideState> briefcase;
    SyncAction expected;
};

TEST(SyncDecision, Table) {
    // A side counts as touched when its stamp moved but its hash is kRecorded, and as edited when
    // its hash differs. For example office Side(kLater, kRecorded) against briefcase Side(kThen)
    // gives kRecordOnly. Making the briefcase Side(kLonger, kEdit) instead gives kReturn. A moved
    // side with no hash is never taken as unchanged.
    const std::vector<Case> cases = {
        {"neither side moved", true, Side(kThen), Side(kThen), SyncAction::kUnchanged},
        {"office edited", true, Side(kLonger, kEdit), Side(kThen), SyncAction::kRefresh},
        {"copy edited", true, Side(kThen), Side(kLonger, kEdit), SyncAction::kReturn},
        {"both edited differently", true, Side(kLonger, kEdit), Side(kLater, kOtherEdit),
         SyncAction::kConflict},
        {"both edited differently, sizes differ, no hashes", true, Side(kLonger),
         Side(FileStamp{0x5A21, 0x7000, 14}), SyncAction::kConflict},
        {"the same edit on both sides", true, Side(kLater, kEdit), Side(kLater, kEdit),
         SyncAction::kRecordOnly},
        {"office only touched: its bytes are the recorded ones", true, Side(kLater, kRecorded),
         Side(kThen), SyncAction::kRecordOnly},
        {"copy only touched (a cp -r of the stick, a remount in another zone)", true, Side(kThen),
         Side(kLater, kRecorded), SyncAction::kRecordOnly},
        {"office touched, copy edited: returned", true, Side(kLater, kRecorded),
         Side(kLonger, kEdit), SyncAction::kReturn},
        {"copy touched, office edited: refreshed", true, Side(kLonger, kEdit),
         Side(kLater, kRecorded), SyncAction::kRefresh},
        {"a moved side that cannot be read is not taken for unchanged", true, Side(kLater),
         Side(kLater, kEdit), SyncAction::kConflict},
        {"no row, equal bytes: recorded", false, Side(kThen, kEdit), Side(kLater, kEdit),
         SyncAction::kRecordOnly},
        {"no row, different bytes: a conflict, whatever the dates say", false, Side(kThen, kEdit),
         Side(kLater, kOtherEdit), SyncAction::kConflict},
        {"no row, different sizes: a conflict", false, Side(kThen), Side(kLonger),
         SyncAction::kConflict},
        {"office file deleted, copy unchanged", true, std::nullopt, Side(kThen),
         SyncAction::kDeletedInOffice},
        {"office file deleted, copy only touched", true, std::nullopt, Side(kLater, kRecorded),
         SyncAction::kDeletedInOffice},
        {"office file deleted, copy edited: a conflict", true, std::nullopt, Side(kLonger, kEdit),
         SyncAction::kConflict},
        {"copy deleted, office file unchanged", true, Side(kThen), std::nullopt,
         SyncAction::kDeletedInBriefcase},
        {"copy deleted, office file edited in place: a conflict", true, Side(kLater, kEdit),
         std::nullopt, SyncAction::kConflict},
        {"copy deleted, office file moved and unreadable: a conflict", true, Side(kLater),
         std::nullopt, SyncAction::kConflict},
        // Read though its stamp is the recorded one (a checksum run): the bytes decide.
        {"copy edited, date and size kept: returned", true, Side(kThen, kRecorded),
         Side(kThen, kEdit), SyncAction::kReturn},
        {"office edited, date and size kept: refreshed", true, Side(kThen, kEdit),
         Side(kThen, kRecorded), SyncAction::kRefresh},
        {"both edited, dates and sizes kept: a conflict", true, Side(kThen, kEdit),
         Side(kThen, kOtherEdit), SyncAction::kConflict},
        {"both edited alike, dates and sizes kept: recorded", true, Side(kThen, kEdit),
         Side(kThen, kEdit), SyncAction::kRecordOnly},
        {"both read and as recorded: unchanged", true, Side(kThen, kRecorded),
         Side(kThen, kRecorded), SyncAction::kUnchanged},
        {"office file deleted, copy edited with its date kept: a conflict", true, std::nullopt,
         Side(kThen, kEdit), SyncAction::kConflict},
        {"new office file, no row", false, Side(kThen), std::nullopt, SyncAction::kNew},
        {"made in the briefcase, no row", false, std::nullopt, Side(kThen), SyncAction::kCreate},
        {"gone from both sides", true, std::nullopt, std::nullopt, SyncAction::kForget},
    };
    for (const Case& c : cases) {
        // Puts the case name into any failure message, so a failing case can be found.
        SCOPED_TRACE(c.name);
        // Only the action of the decision is compared.
        EXPECT_EQ(Decide(c.withRow ? &kRow : nullptr, c.office, c.briefcase).action, c.expected);
    }
}

// HashesNeeded sees stamps only and tells which sides must be hashed before Decide can tell a
// touch from an edit.
TEST(SyncDecision, ReadsOnlyWhatTheDecisionNeeds) {
    struct Need {
        const char* name;
        bool withRow;
        std::optional<FileStamp> office;
        std::optional<FileStamp> briefcase;
        bool officeRead;
        bool briefcaseRead;
    };
    // The cases show that a size change from the row counts as an edit without reading, while a
    // new date with the same size must be read. With no row, two different sizes settle it and one
    // size needs both sides read. For example office kLonger against briefcase kLater: the office
    // grew, so it is an edit, but the briefcase kept size 10 under a new date and must be read.
    const std::vector<Need> needs = {
        {"nothing moved", true, kThen, kThen, false, false},
        {"office touched or edited in place", true, kLater, kThen, true, false},
        {"office grew: an edit for sure", true, kLonger, kThen, false, false},
        {"both moved to one size: equal bytes are possible", true, kLonger, kLonger, true, true},
        {"both moved, copy kept its size", true, kLonger, kLater, false, true},
        {"no row, one size", false, kThen, kLater, true, true},
        {"no row, two sizes", false, kThen, kLonger, false, false},
        {"one side only, as recorded", true, kThen, std::nullopt, false, false},
        {"one side only, touched: is it still the recorded bytes?", true, std::nullopt, kLater,
         false, true},
        {"one side only, grown: an edit for sure", true, kLonger, std::nullopt, false, false},
        {"one side only, no row: nothing to compare", false, kLater, std::nullopt, false, false},
    };
    for (const Need& n : needs) {
        SCOPED_TRACE(n.name);
        // got holds one flag per side.
        const auto got = HashesNeeded(n.withRow ? &kRow : nullptr, n.office, n.briefcase);
        EXPECT_EQ(got.office, n.officeRead);
        EXPECT_EQ(got.briefcase, n.briefcaseRead);
    }
}

}  // namespace
