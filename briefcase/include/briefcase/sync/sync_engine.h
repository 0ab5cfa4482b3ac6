// Carries out a sync plan: every write is a checked copy (checked_copy.h), so
// a file that moved since it was planned is a conflict and nothing of it is
// written; a return copies the briefcase file to the office and keeps the
// copy; every write that lands, and every pair found equal, is recorded. A
// deletion is carried only on request, only while the other side is still
// what the record holds (its bytes checked just before), and an office file
// goes to the desktop's trash, never away. The engine says what it did
// through an observer and prints nothing itself.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "briefcase/sync/sync_plan.h"
#include "briefcase/sync/sync_record.h"
#include "briefcase/sync/write_journal.h"
#include "platform/cause.h"

namespace kwdll::sync {

enum class Prefer { kNeither, kOffice, kBriefcase };

struct SyncOptions {
    bool dryRun = false;  // decide and tell, write nothing (nor the record)
    bool addNew = false;  // copy office files that have no copy into the briefcase
    // After a return, take the copy out of the briefcase (and the record), as
    // the plain return does: only while it is still what was returned.
    bool returnOnly = false;
    Prefer prefer = Prefer::kNeither;  // settles every conflict of the run for one side
    // Carry deletions to the other side (the office file to the trash, the
    // copy removed). A person's settlement (PlanItem::settlement) for a
    // deletion carries it too; --prefer alone does not.
    bool carryDeletions = false;
    // The plan was made with PlanOptions::checksum: a copy also checks that
    // its source still holds the bytes the plan read, and its target the
    // bytes it was judged by.
    bool checksum = false;
};

enum class SyncVerb {
    kSame,                // nothing to do
    kRecorded,            // equal bytes: only the record was brought up to date
    kRefresh,             // the office file was copied into the briefcase
    kReturn,              // the copy was copied back to the office
    kAdd,                 // a new office file (or folder) was copied into the briefcase
    kCreate,              // a file (or folder) made in the briefcase was created in the office
    kKeptBoth,            // both edits kept: the copy's is in the office beside, under a new name
    kRenamed,             // a copy renamed on the road: the office file renamed to match
    kConflict,            // nothing written: both sides changed, or one moved while sync ran
    kNew,                 // an office file (or folder) without a copy, listed
    kDeletedInOffice,     // listed: --delete removes the copy
    kDeletedInBriefcase,  // listed: --delete moves the office file to the trash
    kDelete,              // a deletion carried (reason says which side)
    kForget,              // both sides gone: the row dropped
    kFailed,              // a write or the record failed: cause and step say why
};

struct SyncEvent {
    const PlanItem& item;
    SyncVerb verb;
    std::string reason;     // in words, for the user
    platform::Cause cause;  // kFailed: why, as the failing call noted it
    std::string step;       // kFailed: what failed
};

class SyncObserver {
  public:
    virtual ~SyncObserver() = default;
    virtual void OnEvent(const SyncEvent& event) = 0;
};

struct SyncTally {
    size_t same = 0, recorded = 0, refreshed = 0, returned = 0, added = 0, created = 0,
           keptBoth = 0, renamed = 0, conflicts = 0, newFiles = 0, newFolders = 0, deletions = 0,
           deleted = 0, forgotten = 0, failed = 0;
};

// Runs the plan's items in order. record must be open for writing unless
// options.dryRun; journal may be null.
SyncTally RunSync(const SyncPlan& plan, SyncRecord& record, const SyncOptions& options,
                  SyncObserver& observer, WriteJournal* journal);

// Where "keep both" puts the briefcase's edit in the office: the name with
// " (briefcase 2026-12-17)" before its extension (the copy's date).
std::string BesideName(std::string_view name, const FileStamp& stamp, int attempt);

// "2026-12-17 10:00:02"
std::string ModifiedText(const FileStamp& stamp);
// "2026-12-17 10:00:02, 1234 bytes"
std::string StampText(const FileStamp& stamp);

}  // namespace kwdll::sync
