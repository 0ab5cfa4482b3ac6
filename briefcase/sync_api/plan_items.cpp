// kwsync_plan and the planned items: walking them, counting the conflicts,
// and settling a conflict before apply.
#include <cstddef>

#include "guarded.h"
#include "item_view.h"
#include "kwsync.h"
#include "platform/cause.h"
#include "record_session.h"
#include "session.h"

namespace {

using kwsync_api::Guarded;

// True only for a session that holds a plan; the counting and listing entry points use it to
// answer zero or NOT_PLANNED.
bool Planned(const kwsync* session) {
    return session != nullptr && session->plan.has_value();
}

// One line per problem, then one per unnamable entry; for example a problem "cannot read" at
// "A:\BC\X" with no cause text gives "A:\BC\X: cannot read".
std::string ProblemsOf(const kwdll::sync::SyncPlan& plan) {
    std::string text;
    for (const kwdll::sync::PlanProblem& problem : plan.problems) {
        const std::string cause = platform::CauseText(problem.cause);
        text += problem.path + ": " + problem.what + (cause.empty() ? "" : ": " + cause) + "\n";
    }
    for (const auto& [folder, name] : plan.unnamable) {
        text +=
            folder + "\\" + name + ": no DOS path can name it ('\\' or ':'), so nothing syncs it\n";
    }
    return text;
}

}  // namespace

extern "C" {

// Builds a new plan: it checks prefer, clears the old plan, results, problems and tally, reopens
// the record if needed, then plans and sizes results to the item count.
KWSYNC_API kwsync_status kwsync_plan(kwsync* session, const kwsync_options* options) {
    if (session == nullptr) return KWSYNC_BAD_ARGUMENT;
    return Guarded(session, [&] {
        session->error.clear();
        const kwsync_options chosen = options != nullptr ? *options : kwsync_options{};
        // The check holds only values in the NONE to BRIEFCASE range; apply maps them with
        // PreferOf.
        if (chosen.prefer < KWSYNC_PREFER_NONE || chosen.prefer > KWSYNC_PREFER_BRIEFCASE) {
            session->error = "prefer is none, office or briefcase";
            return KWSYNC_BAD_ARGUMENT;
        }
        // The old plan goes first, so texts borrowed from its items by an earlier kwsync_item are
        // no longer valid.
        session->plan.reset();
        session->results.clear();
        session->problems.clear();
        session->applied = false;
        session->tally = {};
        // A committed record is reopened, and so is a missing one; OpenRecord drops the old record
        // first, so a failed reopen leaves the session without one.
        if (session->committed || !session->record) {
            const kwsync_status status = kwsync_api::OpenRecord(*session);
            if (status != KWSYNC_OK) return status;
        }
        kwdll::sync::PlanOptions planOptions;
        // add_new also decides whether planning goes into new folders.
        planOptions.descendNewFolders = chosen.add_new != 0;
        session->plan = kwdll::sync::PlanSync(session->root, *session->record, planOptions);
        // The chosen options are stored for kwsync_apply to read.
        session->options = chosen;
        session->results.resize(session->plan->items.size());
        session->problems = ProblemsOf(*session->plan);
        return KWSYNC_OK;
    });
}

KWSYNC_API size_t kwsync_item_count(const kwsync* session) {
    return Planned(session) ? session->plan->items.size() : 0;
}

KWSYNC_API kwsync_status kwsync_item(const kwsync* session, size_t index, kwsync_item_info* out) {
    if (session == nullptr || out == nullptr) return KWSYNC_BAD_ARGUMENT;
    if (!Planned(session)) return KWSYNC_NOT_PLANNED;
    if (index >= session->plan->items.size()) return KWSYNC_BAD_ARGUMENT;
    kwsync_api::FillItem(*session, index, *out);
    return KWSYNC_OK;
}

// Counts the items planned as conflicts, whether or not they have been settled.
KWSYNC_API size_t kwsync_conflict_count(const kwsync* session) {
    if (!Planned(session)) return 0;
    size_t conflicts = 0;
    for (const kwdll::sync::PlanItem& item : session->plan->items) {
        if (item.decision.action == kwdll::sync::SyncAction::kConflict) ++conflicts;
    }
    return conflicts;
}

KWSYNC_API const char* kwsync_problems(const kwsync* session) {
    return session != nullptr ? session->problems.c_str() : "";
}

// Sets how one planned conflict is resolved at apply; the checks run in this order: a plan exists,
// the index is in range, the item is a conflict, the plan is not yet applied.
KWSYNC_API kwsync_status kwsync_settle(kwsync* session, size_t index,
                                       kwsync_settlement settlement) {
    if (session == nullptr) return KWSYNC_BAD_ARGUMENT;
    return Guarded(session, [&] {
        if (!Planned(session)) {
            session->error = "nothing is planned: call kwsync_plan first";
            return KWSYNC_NOT_PLANNED;
        }
        if (index >= session->plan->items.size()) {
            session->error = "item " + std::to_string(index) + " is not in the plan";
            return KWSYNC_BAD_ARGUMENT;
        }
        kwdll::sync::PlanItem& item = session->plan->items[index];
        if (item.decision.action != kwdll::sync::SyncAction::kConflict) {
            session->error = item.officePath + " is no conflict: only a conflict is settled";
            return KWSYNC_BAD_ARGUMENT;
        }
        if (session->applied) {
            session->error = "the plan was applied: plan again to settle";
            return KWSYNC_BAD_ARGUMENT;
        }
        switch (settlement) {
            case KWSYNC_UNDECIDED:
                item.settlement = kwdll::sync::Settlement::kUndecided;
                break;
            case KWSYNC_KEEP_OFFICE:
                item.settlement = kwdll::sync::Settlement::kKeepOffice;
                break;
            case KWSYNC_KEEP_BRIEFCASE:
                item.settlement = kwdll::sync::Settlement::kKeepBriefcase;
                break;
            case KWSYNC_KEEP_BOTH:
                item.settlement = kwdll::sync::Settlement::kKeepBoth;
                break;
            case KWSYNC_SKIP:
                item.settlement = kwdll::sync::Settlement::kSkip;
                break;
            // UNDECIDED undoes an earlier choice; any value not listed is refused and leaves the
            // item as it was.
            default:
                session->error =
                    "unknown settlement " + std::to_string(static_cast<int>(settlement));
                return KWSYNC_BAD_ARGUMENT;
        }
        return KWSYNC_OK;
    });
}

}  // extern "C"
