// What sync does with one file: a pure function of the record's row (what
// both sides were at the last sync), the office side and the briefcase side.
// Nothing is ever settled by dates: a side counts as unchanged when its bytes
// are the ones recorded (where they were read: always in a checksum run) or
// else its stamp is the one recorded, and two sides that
// differ with no row to tell which moved are a conflict for a person. A side
// that is missing was deleted when the record has a row, and the other side
// is new when it has none.
#pragma once

#include <cstdint>
#include <optional>

#include "briefcase/sync/sync_record.h"

namespace kwdll::sync {

// One side of a file as the plan saw it: its stamp, and its bytes' hash where
// the decision needs it (HashesNeeded).
struct SideState {
    FileStamp stamp;
    std::optional<uint64_t> hash;
};

enum class SyncAction {
    kUnchanged,   // neither side changed since the record
    kRecordOnly,  // both sides hold the same bytes: only the record is brought up to date
    kRefresh,     // the office file changed: copied into the briefcase again
    kReturn,      // the copy changed: copied back to the office (the copy stays)
    kConflict,    // both changed, or they differ with no row, or an edit met a deletion
    kNew,         // an office file without a copy or a row: listed (or added on request)
    kCreate,      // a copy without an office file or a row: made on the road, created
    // One side deleted since the record, the other unchanged: listed, and
    // carried to the other side on request (--delete).
    kDeletedInOffice,
    kDeletedInBriefcase,
    kForget,  // both sides gone: only the record's row goes
};

struct Decision {
    SyncAction action = SyncAction::kUnchanged;
    const char* reason = "";  // in a few words, for the user
};

struct HashNeeds {
    bool office = false;
    bool briefcase = false;
};

// Which sides' hashes Decide needs to tell a touch from an edit and equal
// bytes from different ones: only a side whose stamp moved from the row's but
// whose size could still hold the recorded or the other side's bytes.
HashNeeds HashesNeeded(const RecordedCopy* row, const std::optional<FileStamp>& office,
                       const std::optional<FileStamp>& briefcase);

Decision Decide(const RecordedCopy* row, const std::optional<SideState>& office,
                const std::optional<SideState>& briefcase);

}  // namespace kwdll::sync
