// What a sync would do with each file of a briefcase: every copy, every row
// of the record, and every office file and folder in an office folder the
// briefcase holds (one that holds copies or rows, an empty one, and every
// folder below those; not the folders above them that only lead there, such
// as a drive's root), paired by
// the one case rule (the exact name first, a case variant only when there is
// no exact one) and judged by Decide against the record. Planning reads (and
// hashes where the decision needs it) but changes nothing, so the dry run and
// status use it as it is.
//
// The walk is the library's: folders reached through links are not entered,
// hidden entries are left out, and a folder that cannot be read is a problem
// with its reason, never a reason to call its files gone.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "briefcase/sync/decision.h"
#include "briefcase/sync/sync_record.h"
#include "platform/cause.h"

namespace kwdll {
class FolderListings;
}

namespace kwdll::sync {

// How a person (or --prefer) settled a conflict before the sync runs.
enum class Settlement {
    kUndecided,      // the run's --prefer applies, if any
    kKeepOffice,     // the office side wins: its edit (or its deletion) goes to the briefcase
    kKeepBriefcase,  // the briefcase side wins
    kKeepBoth,       // both edits kept: the copy comes to the office under a new name
    kSkip,           // left as it is, listed
};

struct PlanItem {
    Decision decision;
    // A folder on one side only (kCreate, kNew, kDeletedInOffice,
    // kDeletedInBriefcase): the paths are the two folders'; stamps are unset.
    bool folder = false;
    Settlement settlement = Settlement::kUndecided;
    // The office file as its folder spells it (the copy's name when there is
    // no office file) and the copy's path.
    std::string officePath;
    std::string briefcasePath;
    // Where a return writes: the office file itself, or, when it is a link to
    // another file of its folder, that file. Empty: a return cannot be made
    // safely (a link leading out of the folder).
    std::string returnPath;
    std::optional<SideState> office;
    std::optional<SideState> briefcase;
    std::optional<RecordedCopy> row;  // the record's row, as Find gave it
    // A copy renamed in the briefcase within its folder: the kCreate item of
    // the new name holds the index of the kDeletedInBriefcase item of the old
    // one (its bytes are the old name's recorded bytes), and that one holds
    // this one's. With --delete the office file is renamed, not copied again.
    std::optional<size_t> renamePartner;
};

// Something the plan could not look at, or left alone on purpose.
struct PlanProblem {
    std::string path;
    platform::Cause cause;  // as the failing call noted it
    std::string what;       // in words: "the office folder cannot be read", ...
    bool failure = true;    // false for what is only said (a link left alone)
};

struct SyncPlan {
    std::vector<PlanItem> items;  // folders by name, each folder's subfolders first
    std::vector<PlanProblem> problems;
    // Entries beside the copies, on either side, whose names hold '\' or ':'
    // (no DOS path can name them, so nothing syncs them): folder and host name.
    std::vector<std::pair<std::string, std::string>> unnamable;
};

// Reads the hashes Decide needs of the two sides (HashesNeeded) that were
// not read already, into them, and decides: what the planner does for each
// file, and add and return for the one they are given.
Decision JudgeSides(const RecordedCopy* row, const std::string& officePath,
                    std::optional<SideState>& office, const std::string& briefcasePath,
                    std::optional<SideState>& briefcase);

struct PlanOptions {
    // Walk office folders the briefcase has never held, for --add-new; without
    // it such a folder is one item.
    bool descendNewFolders = false;
    // Folders a walk of the same run has read already (StatusLists::listings):
    // taken as they were read instead of read again.
    std::shared_ptr<const FolderListings> listings;
    // Read both sides of every file the record or the other side holds (a
    // few threads at a time), so that a side counts as unchanged only when
    // its bytes are the recorded ones: an edit that kept its date and size
    // (a FAT driver that keeps the old date, a tool that sets it back) is
    // then found. A side that cannot be read is a problem, judged by its
    // date and size.
    bool checksum = false;
};

// Plans the sync of the briefcase at dosRoot (a full DOS root, "A:\BC").
SyncPlan PlanSync(const std::string& dosRoot, const SyncRecord& record,
                  const PlanOptions& options = {});

}  // namespace kwdll::sync
