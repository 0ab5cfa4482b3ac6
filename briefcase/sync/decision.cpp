#include "briefcase/sync/decision.h"

namespace kwdll::sync {

namespace {

// A side is as recorded when its bytes are; where they were not read, when
// its stamp is. Only a side whose stamp moved is read, unless every file is
// (a checksum run): then an edit that kept date and size is found too.
bool AsRecorded(const SideState& side, const FileStamp& recorded, uint64_t hash) {
    if (side.hash) return side.stamp.size == recorded.size && *side.hash == hash;
    return side.stamp == recorded;
}

bool SameBytes(const SideState& office, const SideState& briefcase) {
    return office.stamp.size == briefcase.stamp.size && office.hash && briefcase.hash &&
           *office.hash == *briefcase.hash;
}

}  // namespace

HashNeeds HashesNeeded(const RecordedCopy* row, const std::optional<FileStamp>& office,
                       const std::optional<FileStamp>& briefcase) {
    HashNeeds needs;
    if (!office || !briefcase) {
        // One side deleted: the other must still hold the recorded bytes for
        // the deletion to be more than an edit lost.
        if (row == nullptr) return needs;
        if (office) needs.office = *office != row->office && office->size == row->office.size;
        if (briefcase) {
            needs.briefcase =
                *briefcase != row->briefcase && briefcase->size == row->briefcase.size;
        }
        return needs;
    }
    const bool sameSize = office->size == briefcase->size;
    if (row == nullptr) {
        needs.office = needs.briefcase = sameSize;
        return needs;
    }
    // A side whose stamp is the recorded one holds the recorded bytes as far
    // as a plan can tell. One whose stamp moved is read when its size still
    // allows the recorded bytes (a touch is no edit) or, when both moved, the
    // other side's (the same edit on both).
    const bool officeMoved = *office != row->office;
    const bool briefcaseMoved = *briefcase != row->briefcase;
    const bool bothMoved = officeMoved && briefcaseMoved;
    needs.office = officeMoved && (office->size == row->office.size || (bothMoved && sameSize));
    needs.briefcase =
        briefcaseMoved && (briefcase->size == row->briefcase.size || (bothMoved && sameSize));
    return needs;
}

Decision Decide(const RecordedCopy* row, const std::optional<SideState>& office,
                const std::optional<SideState>& briefcase) {
    if (!office && !briefcase) {
        if (row == nullptr) return {SyncAction::kUnchanged, "nothing on either side"};
        return {SyncAction::kForget, "deleted on both sides"};
    }
    if (!office) {
        if (row == nullptr) return {SyncAction::kCreate, "made in the briefcase"};
        if (AsRecorded(*briefcase, row->briefcase, row->hash)) {
            return {SyncAction::kDeletedInOffice,
                    "the office file was deleted; the copy is unchanged"};
        }
        return {SyncAction::kConflict,
                "the office file was deleted and the copy was edited since the last sync"};
    }
    if (!briefcase) {
        if (row == nullptr) return {SyncAction::kNew, "not in the briefcase; --add-new adds it"};
        if (AsRecorded(*office, row->office, row->hash)) {
            return {SyncAction::kDeletedInBriefcase,
                    "the copy was deleted; the office file is unchanged"};
        }
        return {SyncAction::kConflict,
                "the copy was deleted and the office file was edited since the last sync"};
    }

    if (row == nullptr) {
        if (SameBytes(*office, *briefcase)) return {SyncAction::kRecordOnly, "identical"};
        return {SyncAction::kConflict,
                "the two sides differ and the sync record has no entry to tell which changed"};
    }
    const bool officeKept = AsRecorded(*office, row->office, row->hash);
    const bool briefcaseKept = AsRecorded(*briefcase, row->briefcase, row->hash);
    if (officeKept && briefcaseKept) {
        if (office->stamp == row->office && briefcase->stamp == row->briefcase) {
            return {SyncAction::kUnchanged, "unchanged"};
        }
        return {SyncAction::kRecordOnly, "only the date changed; the bytes are as recorded"};
    }
    if (SameBytes(*office, *briefcase)) {
        return {SyncAction::kRecordOnly, "same contents on both sides"};
    }
    if (officeKept) return {SyncAction::kReturn, "briefcase copy changed"};
    if (briefcaseKept) return {SyncAction::kRefresh, "office file changed"};
    return {SyncAction::kConflict, "changed on both sides since the last sync"};
}

}  // namespace kwdll::sync
