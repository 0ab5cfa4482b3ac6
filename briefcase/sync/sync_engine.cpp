#include "briefcase/sync/sync_engine.h"

#include <cstdio>

#include "briefcase/sync/checked_copy.h"
#include "briefcase/sync/content_hash.h"
#include "platform/directory.h"
#include "platform/packed_date.h"

namespace kwdll::sync {

namespace {

class Engine {
  public:
    Engine(SyncRecord& record, const SyncOptions& options, SyncObserver& observer,
           WriteJournal* journal)
        : record_(record), options_(options), observer_(observer), journal_(journal) {}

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
            case SyncAction::kOfficeGone:
                ++tally_.gone;
                Say(item, SyncVerb::kGone, item.decision.reason);
                return;
            case SyncAction::kNew:
                if (options_.addNew) {
                    Add(item);
                } else {
                    ++tally_.newFiles;
                    Say(item, SyncVerb::kNew, item.decision.reason);
                }
                return;
        }
    }

    const SyncTally& tally() const { return tally_; }

  private:
    void Say(const PlanItem& item, SyncVerb verb, std::string reason) {
        observer_.OnEvent({item, verb, std::move(reason), {}, {}});
    }

    void Failed(const PlanItem& item, std::string reason, const platform::Cause& cause,
                std::string step) {
        ++tally_.failed;
        observer_.OnEvent({item, SyncVerb::kFailed, std::move(reason), cause, std::move(step)});
    }

    void Put(const PlanItem& item, const RecordedCopy& row) {
        std::string error;
        // A file renamed only in case is recorded under its new name.
        if (item.row && item.row->officePath != row.officePath &&
            !record_.Remove(item.row->officePath, &error)) {
            Failed(item, "not recorded: " + error, platform::Cause(), "recording");
            return;
        }
        if (!record_.Put(row, &error)) {
            Failed(item, "not recorded: " + error, platform::Cause(), "recording");
        }
    }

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
                CopyOutcome& outcome) {
        outcome = CheckedCopy(from, to, expected, rights, journal_);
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

    // The office file goes into the briefcase again. checkHash: the copy is
    // believed as recorded, so its bytes must still be the recorded ones.
    void Refresh(const PlanItem& item, const std::string& reason, bool checkHash) {
        if (!options_.dryRun) {
            TargetExpectation expected{item.briefcase->stamp, std::nullopt};
            if (checkHash && item.row) expected.hash = item.row->hash;
            CopyOutcome outcome;
            if (!Copied(item, item.officePath, item.briefcasePath, expected,
                        RightsRule::kFromSource, "briefcase copy", outcome)) {
                return;
            }
            Put(item, {item.officePath, item.office->stamp, outcome.written, outcome.hash});
        }
        ++tally_.refreshed;
        Say(item, SyncVerb::kRefresh, reason);
    }

    // The copy goes back to the office, and stays in the briefcase.
    void Return(const PlanItem& item, const std::string& reason, bool checkHash) {
        if (!options_.dryRun) {
            TargetExpectation expected{item.office->stamp, std::nullopt};
            if (checkHash && item.row) expected.hash = item.row->hash;
            CopyOutcome outcome;
            if (!Copied(item, item.briefcasePath, item.returnPath, expected,
                        RightsRule::kKeepTarget, "office file", outcome)) {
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

    void Add(const PlanItem& item) {
        if (!options_.dryRun) {
            CopyOutcome outcome;
            if (!Copied(item, item.officePath, item.briefcasePath, {std::nullopt, std::nullopt},
                        RightsRule::kFromSource, "briefcase", outcome)) {
                return;
            }
            Put(item, {item.officePath, item.office->stamp, outcome.written, outcome.hash});
        }
        ++tally_.added;
        Say(item, SyncVerb::kAdd, "new in the office");
    }

    void Conflict(const PlanItem& item) {
        if (!item.office || !item.briefcase) {
            ++tally_.conflicts;
            Say(item, SyncVerb::kConflict, item.decision.reason);
            return;
        }
        const std::string sides = "office " + StampText(item.office->stamp) + "; briefcase " +
                                  StampText(item.briefcase->stamp);
        const std::string reason = item.decision.reason;
        if (options_.prefer == Prefer::kOffice) {
            Refresh(item, reason + ", settled for the office: " + sides, false);
        } else if (options_.prefer == Prefer::kBriefcase && !item.returnPath.empty()) {
            Return(item, reason + ", settled for the briefcase: " + sides, false);
        } else {
            ++tally_.conflicts;
            Say(item, SyncVerb::kConflict, reason + ": " + sides);
        }
    }

    SyncRecord& record_;
    const SyncOptions& options_;
    SyncObserver& observer_;
    WriteJournal* journal_;
    SyncTally tally_;
};

}  // namespace

SyncTally RunSync(const SyncPlan& plan, SyncRecord& record, const SyncOptions& options,
                  SyncObserver& observer, WriteJournal* journal) {
    Engine engine(record, options, observer, journal);
    for (const PlanItem& item : plan.items) engine.Run(item);
    return engine.tally();
}

std::string ModifiedText(const FileStamp& stamp) {
    char text[32];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u",
                  platform::PackedYear(stamp.date), platform::PackedMonth(stamp.date),
                  platform::PackedDay(stamp.date), platform::PackedHour(stamp.time),
                  platform::PackedMinute(stamp.time), platform::PackedSecond(stamp.time));
    return text;
}

std::string StampText(const FileStamp& stamp) {
    return ModifiedText(stamp) + ", " + std::to_string(stamp.size) + " bytes";
}

}  // namespace kwdll::sync
