// Carries out a sync plan: every write is a checked copy (checked_copy.h), so
// a file that moved since it was planned is a conflict and nothing of it is
// written; a return copies the briefcase file to the office and keeps the
// copy; every write that lands, and every pair found equal, is recorded. The
// engine says what it did through an observer and prints nothing itself.
#pragma once

#include <cstddef>
#include <string>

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
};

enum class SyncVerb {
    kSame,      // nothing to do
    kRecorded,  // equal bytes: only the record was brought up to date
    kRefresh,   // the office file was copied into the briefcase
    kReturn,    // the copy was copied back to the office
    kAdd,       // a new office file was copied into the briefcase
    kConflict,  // nothing written: both sides changed, or one moved while sync ran
    kGone,      // the office file is gone; the copy stays
    kNew,       // an office file without a copy, listed
    kFailed,    // a write or the record failed: cause and step say why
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
    size_t same = 0, recorded = 0, refreshed = 0, returned = 0, added = 0, conflicts = 0, gone = 0,
           newFiles = 0, failed = 0;
};

// Runs the plan's items in order. record must be open for writing unless
// options.dryRun; journal may be null.
SyncTally RunSync(const SyncPlan& plan, SyncRecord& record, const SyncOptions& options,
                  SyncObserver& observer, WriteJournal* journal);

// "2026-12-17 10:00:02"
std::string ModifiedText(const FileStamp& stamp);
// "2026-12-17 10:00:02, 1234 bytes"
std::string StampText(const FileStamp& stamp);

}  // namespace kwdll::sync
