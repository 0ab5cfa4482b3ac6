// kwsync_apply: the engine runs the plan; each event becomes its item's
// result, told to the host as it comes; the record is committed after.
#include <cstddef>
#include <string>

#include "briefcase/sync/sync_engine.h"
#include "guarded.h"
#include "item_view.h"
#include "kwsync.h"
#include "platform/cause.h"
#include "platform/drives.h"
#include "record_session.h"
#include "session.h"

namespace {

using kwdll::sync::SyncVerb;

// Maps each engine verb to the matching C result; a value outside the listed cases falls through
// to KWSYNC_RESULT_NONE.
kwsync_result ResultOf(SyncVerb verb) {
    switch (verb) {
        case SyncVerb::kSame:
            return KWSYNC_RESULT_SAME;
        case SyncVerb::kRecorded:
            return KWSYNC_RESULT_RECORDED;
        case SyncVerb::kRefresh:
            return KWSYNC_RESULT_REFRESH;
        case SyncVerb::kReturn:
            return KWSYNC_RESULT_RETURN;
        case SyncVerb::kAdd:
            return KWSYNC_RESULT_ADD;
        case SyncVerb::kCreate:
            return KWSYNC_RESULT_CREATE;
        case SyncVerb::kKeptBoth:
            return KWSYNC_RESULT_KEPT_BOTH;
        case SyncVerb::kRenamed:
            return KWSYNC_RESULT_RENAMED;
        case SyncVerb::kConflict:
            return KWSYNC_RESULT_CONFLICT;
        case SyncVerb::kNew:
            return KWSYNC_RESULT_NEW;
        case SyncVerb::kDeletedInOffice:
            return KWSYNC_RESULT_DELETED_IN_OFFICE;
        case SyncVerb::kDeletedInBriefcase:
            return KWSYNC_RESULT_DELETED_IN_BRIEFCASE;
        case SyncVerb::kDelete:
            return KWSYNC_RESULT_DELETE;
        case SyncVerb::kForget:
            return KWSYNC_RESULT_FORGET;
        case SyncVerb::kFailed:
            return KWSYNC_RESULT_FAILED;
    }
    return KWSYNC_RESULT_NONE;
}

// Anything but OFFICE or BRIEFCASE, NONE included, becomes kNeither; kwsync_plan has already
// refused values outside the NONE to BRIEFCASE range.
kwdll::sync::Prefer PreferOf(kwsync_prefer prefer) {
    switch (prefer) {
        case KWSYNC_PREFER_OFFICE:
            return kwdll::sync::Prefer::kOffice;
        case KWSYNC_PREFER_BRIEFCASE:
            return kwdll::sync::Prefer::kBriefcase;
        default:
            return kwdll::sync::Prefer::kNeither;
    }
}

// Observer handed to RunSync: it writes each event into session.results at the item's index and,
// when a callback was given, reports that item right away. It holds the session by reference, so
// it lives only for the apply call.
class Results final : public kwdll::sync::SyncObserver {
  public:
    Results(kwsync& session, kwsync_event_fn callback, void* user)
        : session_(session), callback_(callback), user_(user) {}

    void OnEvent(const kwdll::sync::SyncEvent& event) override {
        // event.item is an element of plan->items, so its address minus data() is its position;
        // for example the third item gives 2. The next line rejects any index past the end.
        const size_t index = static_cast<size_t>(&event.item - session_.plan->items.data());
        if (index >= session_.results.size()) return;  // not an item of this plan
        kwsync_api::ItemResult& result = session_.results[index];
        // A failure stays the item's result: what the engine says after it
        // (a line for the listing) does not undo it.
        if (result.result == KWSYNC_RESULT_FAILED) return;
        result.result = ResultOf(event.verb);
        // The reason of the latest event replaces the text, so only the last non-failure line of
        // an item is kept.
        result.text = event.reason;
        if (event.verb == SyncVerb::kFailed) {
            // A failure reads "reason: cause (step)"; for example reason "cannot copy", cause text
            // "disk full" and step "write" give "cannot copy: disk full (write)". An empty cause
            // or step is left out.
            const std::string cause = platform::CauseText(event.cause);
            if (!cause.empty()) result.text += ": " + cause;
            if (!event.step.empty()) result.text += " (" + event.step + ")";
        }
        if (callback_ != nullptr) {
            kwsync_item_info item;
            // FillItem reads results[index], so the result must be stored before this call.
            kwsync_api::FillItem(session_, index, item);
            // The item's texts point into the session's strings and the plan, so the host should
            // copy them if it keeps them.
            callback_(user_, index, &item);
        }
    }

  private:
    kwsync& session_;
    kwsync_event_fn callback_;
    void* user_;
};

// Copies each engine count into the C struct; the engine's deletions become deletions_not_carried.
kwsync_tally_info TallyOf(const kwdll::sync::SyncTally& tally) {
    kwsync_tally_info out{};
    out.same = tally.same;
    out.recorded = tally.recorded;
    out.refreshed = tally.refreshed;
    out.returned = tally.returned;
    out.added = tally.added;
    out.created = tally.created;
    out.kept_both = tally.keptBoth;
    out.conflicts = tally.conflicts;
    out.new_files = tally.newFiles;
    out.new_folders = tally.newFolders;
    out.deletions_not_carried = tally.deletions;
    out.deleted = tally.deleted;
    out.forgotten = tally.forgotten;
    out.failed = tally.failed;
    out.renamed = tally.renamed;
    return out;
}

}  // namespace

extern "C" {

// Runs the stored plan once: it checks that a plan exists and was not applied, builds the engine
// options from the session, runs the engine with the observer, commits the record and then reports
// leftover conflicts or failures.
KWSYNC_API kwsync_status kwsync_apply(kwsync* session, kwsync_event_fn callback, void* user) {
    if (session == nullptr) return KWSYNC_BAD_ARGUMENT;
    return kwsync_api::Guarded(session, [&] {
        session->error.clear();
        if (!session->plan) {
            session->error = "nothing is planned: call kwsync_plan first";
            return KWSYNC_NOT_PLANNED;
        }
        // applied is set before the run, so a plan whose run threw still counts as applied and
        // must be planned again.
        if (session->applied) {
            session->error = "this plan was applied: plan again";
            return KWSYNC_BAD_ARGUMENT;
        }
        session->applied = true;
        kwdll::sync::SyncOptions options;
        // A read-only session always runs as a dry run.
        options.dryRun = session->readOnly;
        options.addNew = session->options.add_new != 0;
        options.returnOnly = session->options.return_only != 0;
        options.carryDeletions = session->options.carry_deletions != 0;
        options.prefer = PreferOf(session->options.prefer);
        Results results(*session, callback, user);
        {
            // One folder's lookups serve all of its items, not one call each.
            const platform::DriveHandleHold hold;
            // The tally is kept on the session for kwsync_tally; if RunSync throws it stays at the
            // zeros set by kwsync_plan.
            session->tally = kwdll::sync::RunSync(*session->plan, *session->record, options,
                                                  results, session->journal.get());
        }
        // The record is committed even when conflicts or failures remain, so what succeeded is
        // kept; a failed commit is returned before the incomplete check.
        const kwsync_status committed = kwsync_api::CommitRecord(*session);
        if (committed != KWSYNC_OK) return committed;
        // Example: 2 conflicts and 0 failures give "2 conflicts and 0 failures remain" and
        // KWSYNC_INCOMPLETE.
        if (session->tally.conflicts > 0 || session->tally.failed > 0) {
            session->error = std::to_string(session->tally.conflicts) + " conflicts and " +
                             std::to_string(session->tally.failed) + " failures remain";
            return KWSYNC_INCOMPLETE;
        }
        return KWSYNC_OK;
    });
}

// Runs without Guarded because it only copies counts; it answers KWSYNC_NOT_PLANNED until an apply
// has marked the plan applied.
KWSYNC_API kwsync_status kwsync_tally(const kwsync* session, kwsync_tally_info* out) {
    if (session == nullptr || out == nullptr) return KWSYNC_BAD_ARGUMENT;
    if (!session->applied) return KWSYNC_NOT_PLANNED;
    *out = TallyOf(session->tally);
    return KWSYNC_OK;
}

}  // extern "C"
