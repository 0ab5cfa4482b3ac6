/*
 * Carries out a sync plan: RunSync builds one Engine and passes it every PlanItem in plan order,
 * and Run dispatches on each item's action and the options to methods that copy through
 * CheckedCopy, delete, move to the trash, rename or make folders. Before acting, each method
 * re-checks the side it changes against what the plan saw, so an edit made since then becomes a
 * conflict and nothing is written. Copy and removal results are written into the SyncRecord
 * through Put, Remove and Forget. Outcomes go to the observer as events and are counted in the
 * tally. A dry run skips every write and record change but still counts and reports.
 */
#include "briefcase/sync/sync_engine.h"

#include <cstdio>

#include "briefcase/sync/checked_copy.h"
#include "briefcase/sync/content_hash.h"
#include "briefcase/tree/tree_walk.h"
#include "platform/directory.h"
#include "platform/drives.h"
#include "platform/held_directory.h"
#include "platform/host_entry.h"
#include "platform/packed_date.h"
#include "platform/trash.h"

namespace kwdll::sync {

namespace {

// Holds references to the plan, record, options and observer, so it must not outlive them; tally_
// accumulates across Run calls and is the only state of its own.
class Engine {
  public:
    Engine(const SyncPlan& plan, SyncRecord& record, const SyncOptions& options,
           SyncObserver& observer, WriteJournal* journal)
        : plan_(plan), record_(record), options_(options), observer_(observer), journal_(journal) {}

    // Each branch either only counts and reports (where an option holds the action back) or hands
    // the item to a method that does its own counting and reporting.
    void Run(const PlanItem& item) {
        switch (item.decision.action) {
            case SyncAction::kUnchanged:
                ++tally_.same;
                Say(item, SyncVerb::kSame, item.decision.reason);
                return;
            case SyncAction::kRecordOnly:
                RecordEqual(item);
                return;
            case SyncAction::kRefresh:
                Refresh(item, item.decision.reason, true);
                return;
            case SyncAction::kReturn:
                Return(item, item.decision.reason, true);
                return;
            case SyncAction::kConflict:
                Conflict(item);
                return;
            case SyncAction::kNew:
                // Without addNew the office-only entry is just reported, counted as a new folder
                // or a new file.
                if (options_.addNew) {
                    Add(item, "new in the office");
                } else {
                    ++(item.folder ? tally_.newFolders : tally_.newFiles);
                    Say(item, SyncVerb::kNew, item.decision.reason);
                }
                return;
            case SyncAction::kCreate:
                // The rename path is taken only when deletions are carried; otherwise the new name
                // is simply created, and its partner (the old name) is reported as a deletion on
                // its own.
                if (item.renamePartner && options_.carryDeletions) {
                    Rename(item, plan_.items[*item.renamePartner]);
                } else {
                    Create(item, item.decision.reason);
                }
                return;
            case SyncAction::kDeletedInOffice:
                // A folder deleted on one side is removed from the other only with carryDeletions;
                // without it a folder gives no event and no count.
                if (item.folder) {
                    if (options_.carryDeletions) RemoveFolder(item, item.briefcasePath);
                } else if (options_.carryDeletions) {
                    RemoveCopy(item, "deleted in the office: the copy was removed", true);
                } else {
                    ++tally_.deletions;
                    Say(item, SyncVerb::kDeletedInOffice,
                        std::string(item.decision.reason) + "; --delete removes the copy");
                }
                return;
            case SyncAction::kDeletedInBriefcase:
                if (item.folder) {
                    if (options_.carryDeletions) RemoveFolder(item, item.officePath);
                } else if (options_.carryDeletions) {
                    // A rename's old name goes with its new one.
                    if (!item.renamePartner) TrashOffice(item, "deleted in the briefcase", true);
                } else {
                    ++tally_.deletions;
                    Say(item, SyncVerb::kDeletedInBriefcase,
                        std::string(item.decision.reason) + "; --delete moves it to the trash");
                }
                return;
            case SyncAction::kForget:
                // The row is dropped only outside a dry run, but the item is counted and reported
                // either way.
                if (!options_.dryRun) Forget(item);
                ++tally_.forgotten;
                Say(item, SyncVerb::kForget, item.decision.reason);
                return;
        }
    }

    const SyncTally& tally() const { return tally_; }

  private:
    // Events from Say carry no cause and no step; only Failed fills those.
    void Say(const PlanItem& item, SyncVerb verb, std::string reason) {
        observer_.OnEvent({item, verb, std::move(reason), {}, {}});
    }

    // Every failure is counted once here, so callers must not count it again.
    void Failed(const PlanItem& item, std::string reason, const platform::Cause& cause,
                std::string step) {
        ++tally_.failed;
        observer_.OnEvent({item, SyncVerb::kFailed, std::move(reason), cause, std::move(step)});
    }

    // itsOwnRow is false for a row stored under another path (KeepBoth's extra name), so the
    // item's own row is left alone. When the item's recorded path differs from the new row's, as
    // for "A.TXT" now "a.txt", the old row is removed first; if that fails the new row is not put.
    void Put(const PlanItem& item, const RecordedCopy& row, bool itsOwnRow = true) {
        std::string error;
        // A file renamed only in case is recorded under its new name.
        if (itsOwnRow && item.row && item.row->officePath != row.officePath &&
            !record_.Remove(item.row->officePath, &error)) {
            Failed(item, "not recorded: " + error, platform::Cause(), "recording");
            return;
        }
        if (!record_.Put(row, &error)) {
            Failed(item, "not recorded: " + error, platform::Cause(), "recording");
        }
    }

    // Both sides must be present, since both stamps are stored. The hash is the office's fresh
    // one, else the briefcase's, else the recorded one, else 0. The count is taken even in a dry
    // run.
    void RecordEqual(const PlanItem& item) {
        ++tally_.recorded;
        if (!options_.dryRun) {
            uint64_t hash = item.row ? item.row->hash : 0;
            if (item.office && item.office->hash) {
                hash = *item.office->hash;
            } else if (item.briefcase && item.briefcase->hash) {
                hash = *item.briefcase->hash;
            }
            Put(item, {item.officePath, item.office->stamp, item.briefcase->stamp, hash});
        }
        Say(item, SyncVerb::kRecorded, item.decision.reason);
    }

    // True when the copy landed; otherwise the event was given.
    bool Copied(const PlanItem& item, const std::string& from, const std::string& to,
                const TargetExpectation& expected, RightsRule rights, const char* side,
                CopyOutcome& outcome, std::optional<uint64_t> sourceHash = std::nullopt) {
        // A kDone result returns true with no event; every other result gives exactly one event,
        // counted as a conflict when a side changed during the copy and as a failure otherwise.
        outcome = CheckedCopy(from, to, expected, rights, journal_, sourceHash);
        switch (outcome.result) {
            case CopyResult::kDone:
                return true;
            case CopyResult::kTargetChanged:
                ++tally_.conflicts;
                Say(item, SyncVerb::kConflict,
                    std::string("the ") + side + " changed while sync ran; nothing written (" +
                        outcome.whatChanged + ")");
                return false;
            case CopyResult::kSourceChanged:
                ++tally_.conflicts;
                Say(item, SyncVerb::kConflict,
                    "the file being copied changed while it was read; nothing written (" +
                        outcome.whatChanged + ")");
                return false;
            case CopyResult::kSameFile:
                Failed(item, "the office file and its copy are one file (a link)",
                       platform::Cause(), "copying");
                return false;
            case CopyResult::kFailed:
                // A refusal of the copy's own (a FIFO, read-only) says it all.
                if (outcome.reason.empty()) {
                    Failed(item, "nothing written", outcome.noted, outcome.step);
                } else {
                    Failed(item, "nothing written: " + outcome.reason, platform::Cause(),
                           outcome.step);
                }
                return false;
        }
        return false;
    }

    // A checksum run read both sides' bytes: the target must still hold
    // those it was judged by, and the source those it was chosen for, since
    // an edit between the plan and the copy may keep date and size.
    TargetExpectation Expect(const SideState& target, const RecordedCopy* row,
                             bool checkHash) const {
        // The target must keep the stamp the plan saw. With checkHash and a row, its bytes must
        // still match the record; otherwise, in a checksum run, they must match the hash the plan
        // read, which may be absent.
        TargetExpectation expected{target.stamp, std::nullopt};
        if (checkHash && row != nullptr) {
            expected.hash = row->hash;
        } else if (options_.checksum) {
            expected.hash = target.hash;
        }
        return expected;
    }
    // Only a checksum run read the source's bytes, so only then is the source held to them.
    std::optional<uint64_t> SourceHash(const SideState& source) const {
        return options_.checksum ? source.hash : std::nullopt;
    }

    // The office file goes into the briefcase again. checkHash: the copy is
    // believed as recorded, so its bytes must still be the recorded ones.
    void Refresh(const PlanItem& item, const std::string& reason, bool checkHash) {
        // The row stores the office stamp, the stamp the copy was written with and the copy's
        // hash, so the next run sees both sides as matching. On any copy failure nothing is
        // recorded or counted as refreshed.
        if (!options_.dryRun) {
            const TargetExpectation expected =
                Expect(*item.briefcase, item.row ? &*item.row : nullptr, checkHash);
            CopyOutcome outcome;
            if (!Copied(item, item.officePath, item.briefcasePath, expected,
                        RightsRule::kFromSource, "briefcase copy", outcome,
                        SourceHash(*item.office))) {
                return;
            }
            Put(item, {item.officePath, item.office->stamp, outcome.written, outcome.hash});
        }
        ++tally_.refreshed;
        Say(item, SyncVerb::kRefresh, reason);
    }

    // The copy goes back to the office, and stays in the briefcase.
    void Return(const PlanItem& item, const std::string& reason, bool checkHash) {
        // The copy goes to returnPath, which need not equal officePath, while the row is still
        // kept under officePath. With returnOnly, a failed TakeOut has already reported, so the
        // item is not also counted as returned.
        if (!options_.dryRun) {
            const TargetExpectation expected =
                Expect(*item.office, item.row ? &*item.row : nullptr, checkHash);
            CopyOutcome outcome;
            if (!Copied(item, item.briefcasePath, item.returnPath, expected,
                        RightsRule::kKeepTarget, "office file", outcome,
                        SourceHash(*item.briefcase))) {
                return;
            }
            Put(item, {item.officePath, outcome.written, item.briefcase->stamp, outcome.hash});
            if (options_.returnOnly && !TakeOut(item)) return;
        }
        ++tally_.returned;
        Say(item, SyncVerb::kReturn,
            options_.returnOnly ? reason + "; copy removed from the briefcase" : reason);
    }

    // The returned copy leaves the briefcase, unless it changed meanwhile.
    bool TakeOut(const PlanItem& item) {
        // Only the stamp is compared here, not the bytes; a copy edited since the plan stays, with
        // its row still in the record.
        const std::optional<FileStamp> now = FileStampOf(item.briefcasePath);
        if (!now || *now != item.briefcase->stamp) {
            Failed(item, "returned, but the copy changed meanwhile and stays", platform::Cause(),
                   "removing the copy");
            return false;
        }
        const platform::DosError removed = platform::DeleteFile(item.briefcasePath);
        if (removed != platform::DosError::kNone) {
            Failed(item, "returned, but the copy could not be removed", platform::CauseOf(removed),
                   "removing the copy");
            return false;
        }
        std::string error;
        if (!record_.Remove(item.officePath, &error)) {
            Failed(item, "not recorded: " + error, platform::Cause(), "recording");
            return false;
        }
        return true;
    }

    // An office file (or folder) without a copy goes into the briefcase.
    void Add(const PlanItem& item, const std::string& reason) {
        // The folder, or for a file its parent, is made first. Folders are reported but never
        // counted as added.
        if (!options_.dryRun) {
            if (item.folder) {
                if (!FolderMade(item, item.briefcasePath)) return;
            } else {
                if (!FolderMade(item, ParentOf(item.briefcasePath))) return;
                CopyOutcome outcome;
                if (!Copied(item, item.officePath, item.briefcasePath, {std::nullopt, std::nullopt},
                            RightsRule::kFromSource, "briefcase", outcome)) {
                    return;
                }
                Put(item, {item.officePath, item.office->stamp, outcome.written, outcome.hash});
            }
        }
        if (!item.folder) ++tally_.added;
        Say(item, SyncVerb::kAdd, reason);
    }

    // A copy (or folder) made on the road goes to the office; nothing there
    // of its name is replaced.
    void Create(const PlanItem& item, const std::string& reason) {
        // Mirrors Add in the other direction: briefcase bytes go to the office path with the
        // office's existing rights rule, and only files are counted.
        if (!options_.dryRun) {
            if (item.folder) {
                if (!FolderMade(item, item.officePath)) return;
            } else {
                if (!FolderMade(item, ParentOf(item.officePath))) return;
                CopyOutcome outcome;
                if (!Copied(item, item.briefcasePath, item.officePath, {std::nullopt, std::nullopt},
                            RightsRule::kKeepTarget, "office", outcome)) {
                    return;
                }
                Put(item, {item.officePath, outcome.written, item.briefcase->stamp, outcome.hash});
            }
        }
        if (!item.folder) ++tally_.created;
        Say(item, SyncVerb::kCreate, reason);
    }

    // Cuts at the last backslash: "C:\A\b.txt" gives "C:\A". A path without one is returned whole,
    // which FolderMade's recursion treats as its end.
    static std::string ParentOf(const std::string& path) {
        const size_t slash = path.rfind('\\');
        return slash == std::string::npos ? path : path.substr(0, slash);
    }

    // Makes a folder and the missing ones above it; true when it is there.
    // True when no entry has the name, in any case.
    // What has the name now; nullopt when it cannot be looked at.
    static std::optional<platform::HostEntryKind> KindAt(const std::string& path) {
        // Nullopt when the path cannot be resolved or looked at, so Free and FolderThere then both
        // answer false.
        const std::optional<platform::ResolvedPath> resolved = platform::ResolvePath(path);
        platform::HostEntryKind kind = platform::HostEntryKind::kNothing;
        if (!resolved || platform::HostEntryAt(resolved->host, kind) != platform::DosError::kNone) {
            return std::nullopt;
        }
        return kind;
    }

    static bool Free(const std::string& path) {
        return KindAt(path) == platform::HostEntryKind::kNothing;
    }

    static bool FolderThere(const std::string& folder) {
        return KindAt(folder) == platform::HostEntryKind::kDirectory;
    }

    // Climbs to the first folder that exists or to a path of at most three characters (a drive
    // root such as "C:\"), then makes each missing level on the way back down. The cause is read
    // right after the failed make, before FolderThere's lookup runs; a folder found there anyway
    // counts as made.
    bool FolderMade(const PlanItem& item, const std::string& folder) {
        if (FolderThere(folder)) return true;
        if (folder.size() <= 3) return true;  // a drive's root
        const std::string parent = ParentOf(folder);
        if (parent != folder && !FolderMade(item, parent)) return false;
        const platform::DosError made = platform::MakeDirectory(folder);
        if (made != platform::DosError::kNone) {
            const platform::Cause cause = platform::LastCause();
            if (FolderThere(folder)) return true;  // made meanwhile by another
            Failed(item, "the folder " + folder + " could not be made", cause, "making a folder");
            return false;
        }
        return true;
    }

    // True when path is still the plain file the plan saw: its stamp, and,
    // when given, its bytes.
    static bool StillAsPlanned(const std::string& path, const FileStamp& stamp,
                               std::optional<uint64_t> hash, std::string& what) {
        // Stamp and bytes from one open of the file.
        std::optional<HashedFile> now;
        // With a hash, stamp and bytes come from HashFile; without one only the stamp is read, and
        // the 0 hash beside it is never compared.
        if (hash) {
            now = HashFile(path);
        } else if (const std::optional<FileStamp> only = FileStampOf(path)) {
            now = HashedFile{*only, 0};
        }
        if (!now) {
            what = "it is gone or cannot be read";
            return false;
        }
        if (now->stamp != stamp) {
            what = "its date or size moved";
            return false;
        }
        if (hash && now->hash != *hash) {
            what = "its contents changed";
            return false;
        }
        return true;
    }

    // The copy goes, while it still holds what the record (or, settled
    // against an edit, the plan) says.
    void RemoveCopy(const PlanItem& item, const std::string& reason, bool byRecord) {
        // byRecord holds the copy to the recorded bytes as well as to its stamp; a settled
        // conflict passes false, so only the stamp the plan saw is compared.
        if (!options_.dryRun) {
            std::string what;
            std::optional<uint64_t> hash;
            if (byRecord && item.row) hash = item.row->hash;
            if (!StillAsPlanned(item.briefcasePath, item.briefcase->stamp, hash, what)) {
                ++tally_.conflicts;
                Say(item, SyncVerb::kConflict,
                    "the copy changed while sync ran; not removed (" + what + ")");
                return;
            }
            const platform::DosError removed = platform::DeleteFile(item.briefcasePath);
            if (removed != platform::DosError::kNone) {
                Failed(item, "the copy could not be removed", platform::LastCause(),
                       "removing the copy");
                return;
            }
            Forget(item);
        }
        ++tally_.deleted;
        Say(item, SyncVerb::kDelete, reason);
    }

    // The office file goes to the desktop's trash, while it still holds what
    // the record (or the plan) says; if it changed in the instant before it
    // went, it comes back.
    void TrashOffice(const PlanItem& item, const std::string& why, bool byRecord) {
        // The file is checked, resolved, moved to the trash, then its trashed bytes are hashed.
        // They must match the record's hash or, without one, the plan's office hash; a mismatch
        // restores it and reports a conflict, naming the trashed path when it cannot be put back.
        // With no hash to compare, or no trashed path, no check follows the move.
        std::string reason = why + ": the office file was moved to the trash";
        if (!options_.dryRun) {
            std::string what;
            std::optional<uint64_t> hash;
            if (byRecord && item.row) hash = item.row->hash;
            if (!StillAsPlanned(item.officePath, item.office->stamp, hash, what)) {
                ++tally_.conflicts;
                Say(item, SyncVerb::kConflict,
                    "the office file changed while sync ran; not deleted (" + what + ")");
                return;
            }
            const std::optional<platform::ResolvedPath> resolved =
                platform::ResolvePath(item.officePath);
            if (!resolved || resolved->lastMissing) {
                Failed(item, "the office file cannot be found", platform::Cause(),
                       "moving it to the trash");
                return;
            }
            platform::TrashedFile trashed;
            if (platform::MoveToTrash(resolved->host, trashed) != platform::DosError::kNone) {
                Failed(item, "the office file stays", platform::LastCause(),
                       "moving it to the trash");
                return;
            }
            if (!trashed.hostPath.empty()) {
                const std::optional<uint64_t> inTrash = HostContentHash(trashed.hostPath);
                const std::optional<uint64_t> expected = hash ? hash : item.office->hash;
                if (expected && inTrash != expected) {
                    const bool back = platform::RestoreFromTrash(trashed, resolved->host) ==
                                      platform::DosError::kNone;
                    ++tally_.conflicts;
                    Say(item, SyncVerb::kConflict,
                        back ? "the office file changed while sync ran; put back, not deleted"
                             : "the office file changed while sync ran; it is in the trash "
                               "as " +
                                   trashed.hostPath);
                    return;
                }
            }
            Forget(item);
        }
        ++tally_.deleted;
        Say(item, SyncVerb::kDelete, reason);
    }

    // A copy renamed in its folder on the road: the office file (still the
    // recorded bytes, checked just before) takes the new name; no byte is
    // copied. Where that cannot be done, the new name is created and the old
    // one goes to the trash, as without the rename.
    void Rename(const PlanItem& item, const PlanItem& old) {
        // The old item must have a row and an office side, and the new one a briefcase hash, since
        // all are dereferenced. If the old file no longer matches, its folder cannot be held, the
        // new name would be written in place, or the rename fails, the new name is created and the
        // old file trashed instead. Afterwards the old row is replaced by one under the new name
        // keeping the office stamp, which a rename leaves unchanged.
        const size_t slash = item.officePath.rfind('\\');
        const std::string oldName = old.officePath.substr(old.officePath.rfind('\\') + 1);
        const std::string newName = item.officePath.substr(slash + 1);
        const std::string reason = "renamed in the briefcase from " + oldName;
        if (!options_.dryRun) {
            std::string what;
            const std::unique_ptr<platform::HeldDirectory> folder =
                platform::HeldDirectory::Open(item.officePath.substr(0, slash));
            if (!StillAsPlanned(old.officePath, old.office->stamp, old.row->hash, what) ||
                folder == nullptr || folder->WritesNewFilesInPlace(newName) ||
                folder->Rename(oldName, newName, false) != platform::DosError::kNone) {
                Create(item, item.decision.reason);
                TrashOffice(old, "deleted in the briefcase", true);
                return;
            }
            std::string error;
            if (!record_.Remove(old.row->officePath, &error) ||
                !record_.Put({item.officePath, old.office->stamp, item.briefcase->stamp,
                              *item.briefcase->hash},
                             &error)) {
                Failed(item, "not recorded: " + error, platform::Cause(), "recording");
                return;
            }
        }
        ++tally_.renamed;
        Say(item, SyncVerb::kRenamed, reason + ": the office file was renamed");
    }

    // A folder deleted on one side goes from the other once it is empty.
    void RemoveFolder(const PlanItem& item, const std::string& folder) {
        // Only an empty folder is removed; a failure gives no event, and no success is counted in
        // the tally.
        if (options_.dryRun || platform::RemoveDirectory(folder) == platform::DosError::kNone) {
            Say(item, SyncVerb::kDelete, "the folder was deleted on the other side, and is empty");
        }
    }

    // An item without a row has nothing to forget and gives no event.
    void Forget(const PlanItem& item) {
        if (!item.row) return;
        std::string error;
        if (!record_.Remove(item.row->officePath, &error)) {
            Failed(item, "not recorded: " + error, platform::Cause(), "recording");
        }
    }

    // Both edits stay: the copy's goes to the office under a new name (and
    // into the briefcase beside), then the office's replaces the copy.
    void KeepBoth(const PlanItem& item, const std::string& sides) {
        // Names are tried for attempts 1 to 99 until one is free in both folders; "report.txt" on
        // attempt 2 becomes "report (briefcase D 2).txt", D being the copy's date. The search runs
        // even in a dry run, since it only looks, and an empty joined path ends it.
        const std::string reason = "both edits kept: " + sides;
        std::string officeBeside, briefcaseBeside;
        const size_t slash = item.officePath.rfind('\\');
        const size_t copySlash = item.briefcasePath.rfind('\\');
        for (int attempt = 1; attempt < 100; ++attempt) {
            const std::string name = BesideName(std::string_view(item.officePath).substr(slash + 1),
                                                item.briefcase->stamp, attempt);
            officeBeside = JoinPath(item.officePath.substr(0, slash), name);
            briefcaseBeside = JoinPath(item.briefcasePath.substr(0, copySlash), name);
            if (officeBeside.empty() || briefcaseBeside.empty()) break;
            if (Free(officeBeside) && Free(briefcaseBeside)) break;
            officeBeside.clear();
        }
        if (officeBeside.empty() || briefcaseBeside.empty()) {
            ++tally_.conflicts;
            Say(item, SyncVerb::kConflict,
                std::string(item.decision.reason) + ": no free name to keep both: " + sides);
            return;
        }
        // Order matters: the briefcase edit goes to the office under the new name, that office
        // file is copied into the briefcase beside, its row is put under the new name, and only
        // then is the copy overwritten from the office, expecting the copy's planned stamp. Any
        // failing step stops with its event, and the steps already done stay.
        if (!options_.dryRun) {
            CopyOutcome office;
            if (!Copied(item, item.briefcasePath, officeBeside, {std::nullopt, std::nullopt},
                        RightsRule::kKeepTarget, "office", office)) {
                return;
            }
            CopyOutcome copy;
            if (!Copied(item, officeBeside, briefcaseBeside, {std::nullopt, std::nullopt},
                        RightsRule::kFromSource, "briefcase", copy)) {
                return;
            }
            Put(item, {officeBeside, office.written, copy.written, copy.hash}, false);
            CopyOutcome refreshed;
            if (!Copied(item, item.officePath, item.briefcasePath,
                        {item.briefcase->stamp, std::nullopt}, RightsRule::kFromSource,
                        "briefcase copy", refreshed)) {
                return;
            }
            Put(item, {item.officePath, item.office->stamp, refreshed.written, refreshed.hash});
        }
        ++tally_.keptBoth;
        Say(item, SyncVerb::kKeptBoth,
            reason + "; the briefcase's edit is " + officeBeside.substr(slash + 1));
    }

    // A choice made on the item wins; otherwise --prefer settles, and kNeither leaves it
    // undecided.
    Settlement SettlementOf(const PlanItem& item) const {
        if (item.settlement != Settlement::kUndecided) return item.settlement;
        switch (options_.prefer) {
            case Prefer::kOffice:
                return Settlement::kKeepOffice;
            case Prefer::kBriefcase:
                return Settlement::kKeepBriefcase;
            case Prefer::kNeither:
                break;
        }
        return Settlement::kUndecided;
    }

    // Folders, and items with neither side present, are only reported. With one side missing,
    // keeping the present side (or both) copies it across, while keeping the missing side deletes
    // only when mayDelete allows. With both present, the office wins by Refresh, the briefcase by
    // Return when a returnPath exists, and both by KeepBoth only when returnPath equals
    // officePath; anything else stays a conflict.
    void Conflict(const PlanItem& item) {
        const Settlement settlement = SettlementOf(item);
        const std::string reason = item.decision.reason;
        // A person's choice carries a deletion; --prefer needs --delete too.
        const bool mayDelete = options_.carryDeletions || item.settlement != Settlement::kUndecided;
        if (item.folder || (!item.office && !item.briefcase)) {
            ++tally_.conflicts;
            Say(item, SyncVerb::kConflict, reason);
            return;
        }
        if (!item.office) {
            // Deleted in the office, edited in the briefcase.
            const std::string sides = "briefcase " + StampText(item.briefcase->stamp);
            if (settlement == Settlement::kKeepBriefcase || settlement == Settlement::kKeepBoth) {
                Create(item, reason + ", settled for the briefcase's edit: " + sides);
            } else if (settlement == Settlement::kKeepOffice && mayDelete) {
                RemoveCopy(item, reason + ", settled for the office's deletion", false);
            } else {
                ++tally_.conflicts;
                Say(item, SyncVerb::kConflict, reason + ": " + sides);
            }
            return;
        }
        if (!item.briefcase) {
            const std::string sides = "office " + StampText(item.office->stamp);
            if (settlement == Settlement::kKeepOffice || settlement == Settlement::kKeepBoth) {
                Add(item, reason + ", settled for the office's edit: " + sides);
            } else if (settlement == Settlement::kKeepBriefcase && mayDelete) {
                TrashOffice(item, reason + ", settled for the briefcase's deletion", false);
            } else {
                ++tally_.conflicts;
                Say(item, SyncVerb::kConflict, reason + ": " + sides);
            }
            return;
        }
        const std::string sides = "office " + StampText(item.office->stamp) + "; briefcase " +
                                  StampText(item.briefcase->stamp);
        if (settlement == Settlement::kKeepOffice) {
            // Settled conflicts pass checkHash false: the record is out of step with both sides,
            // so the target is held to what the plan saw instead.
            Refresh(item, reason + ", settled for the office: " + sides, false);
        } else if (settlement == Settlement::kKeepBriefcase && !item.returnPath.empty()) {
            Return(item, reason + ", settled for the briefcase: " + sides, false);
        } else if (settlement == Settlement::kKeepBoth && item.returnPath == item.officePath) {
            KeepBoth(item, sides);
        } else {
            ++tally_.conflicts;
            Say(item, SyncVerb::kConflict, reason + ": " + sides);
        }
    }

    const SyncPlan& plan_;
    SyncRecord& record_;
    const SyncOptions& options_;
    SyncObserver& observer_;
    WriteJournal* journal_;
    SyncTally tally_;
};

}  // namespace

// Items run strictly in plan order; Rename finds the old name by its index in plan.items.
SyncTally RunSync(const SyncPlan& plan, SyncRecord& record, const SyncOptions& options,
                  SyncObserver& observer, WriteJournal* journal) {
    Engine engine(plan, record, options, observer, journal);
    for (const PlanItem& item : plan.items) engine.Run(item);
    return engine.tally();
}

// The stem ends at the last dot unless there is none or it is the first character, so ".profile"
// keeps no extension while "notes.tar.gz" splits into "notes.tar" and ".gz". Attempt 1 adds no
// number.
std::string BesideName(std::string_view name, const FileStamp& stamp, int attempt) {
    const size_t dot = name.rfind('.');
    const std::string_view stem =
        dot == std::string_view::npos || dot == 0 ? name : name.substr(0, dot);
    const std::string_view extension = stem.size() == name.size() ? "" : name.substr(dot);
    const std::string day = ModifiedText(stamp).substr(0, 10);
    std::string beside(stem);
    beside.append(" (briefcase ").append(day);
    if (attempt > 1) beside.append(" ").append(std::to_string(attempt));
    beside.append(")").append(extension);
    return beside;
}

// The fixed-width "YYYY-MM-DD HH:MM:SS" form is 19 characters, so its first ten are the date that
// BesideName uses; the 32-byte buffer holds it.
std::string ModifiedText(const FileStamp& stamp) {
    const platform::PackedDateTime& at = stamp.modified;
    char text[32];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u", platform::PackedYear(at.date),
                  platform::PackedMonth(at.date), platform::PackedDay(at.date),
                  platform::PackedHour(at.time), platform::PackedMinute(at.time),
                  platform::PackedSecond(at.time));
    return text;
}

// Appends the size in bytes, for the conflict texts naming each side.
std::string StampText(const FileStamp& stamp) {
    return ModifiedText(stamp) + ", " + std::to_string(stamp.size) + " bytes";
}

}  // namespace kwdll::sync
