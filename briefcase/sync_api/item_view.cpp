/*
 * Builds the C view of one planned item and its result. ActionOf and SettlementOf translate the
 * engine's enums, StampOf fills one side's stamp, and FillItem puts these together with the item's
 * paths, reason and stored result. kwsync_item calls it, and so does the apply observer right
 * after it stores a result.
 */
#include "item_view.h"

#include <cstdio>
#include <cstring>
#include <optional>

#include "briefcase/sync/sync_engine.h"

namespace kwsync_api {

namespace {

using kwdll::sync::Settlement;
using kwdll::sync::SyncAction;

kwsync_action ActionOf(SyncAction action) {
    switch (action) {
        case SyncAction::kUnchanged:
            return KWSYNC_ACTION_SAME;
        case SyncAction::kRecordOnly:
            return KWSYNC_ACTION_RECORD_ONLY;
        case SyncAction::kRefresh:
            return KWSYNC_ACTION_REFRESH;
        case SyncAction::kReturn:
            return KWSYNC_ACTION_RETURN;
        case SyncAction::kConflict:
            return KWSYNC_ACTION_CONFLICT;
        case SyncAction::kNew:
            return KWSYNC_ACTION_NEW;
        case SyncAction::kCreate:
            return KWSYNC_ACTION_CREATE;
        case SyncAction::kDeletedInOffice:
            return KWSYNC_ACTION_DELETED_IN_OFFICE;
        case SyncAction::kDeletedInBriefcase:
            return KWSYNC_ACTION_DELETED_IN_BRIEFCASE;
        case SyncAction::kForget:
            return KWSYNC_ACTION_FORGET;
    }
    // Reached only for an action value that the switch does not name.
    return KWSYNC_ACTION_SAME;
}

kwsync_settlement SettlementOf(Settlement settlement) {
    switch (settlement) {
        case Settlement::kUndecided:
            return KWSYNC_UNDECIDED;
        case Settlement::kKeepOffice:
            return KWSYNC_KEEP_OFFICE;
        case Settlement::kKeepBriefcase:
            return KWSYNC_KEEP_BRIEFCASE;
        case Settlement::kKeepBoth:
            return KWSYNC_KEEP_BOTH;
        case Settlement::kSkip:
            return KWSYNC_SKIP;
    }
    return KWSYNC_UNDECIDED;
}

// A missing side gives a zeroed stamp with present 0.
kwsync_stamp StampOf(const std::optional<kwdll::sync::SideState>& side) {
    kwsync_stamp stamp{};
    if (!side) return stamp;
    stamp.present = 1;
    stamp.date = side->stamp.modified.date;
    stamp.time = side->stamp.modified.time;
    stamp.size = side->stamp.size;
    const std::string text = kwdll::sync::ModifiedText(side->stamp);
    // snprintf cuts the text to fit the buffer and always ends it with a NUL.
    std::snprintf(stamp.text, sizeof stamp.text, "%s", text.c_str());
    return stamp;
}

}  // namespace

// The caller must check index: both plan->items and results are indexed with it, and kwsync_plan
// sizes results to the item count so the two stay aligned.
void FillItem(const kwsync& session, size_t index, kwsync_item_info& out) {
    const kwdll::sync::PlanItem& item = session.plan->items[index];
    // The struct is cleared first, so every field that is not set below reads as zero.
    out = kwsync_item_info{};
    out.action = ActionOf(item.decision.action);
    out.is_folder = item.folder ? 1 : 0;
    out.office_path = item.officePath.c_str();
    out.briefcase_path = item.briefcasePath.c_str();
    out.office = StampOf(item.office);
    out.briefcase = StampOf(item.briefcase);
    // A null decision reason becomes an empty string, so the host never gets a null text.
    out.reason = item.decision.reason != nullptr ? item.decision.reason : "";
    out.settlement = SettlementOf(item.settlement);
    const ItemResult& result = session.results[index];
    out.result = result.result;
    out.result_text = result.text.c_str();
    // The partner's index, or -1 when the item has none.
    out.rename_partner = item.renamePartner ? static_cast<int64_t>(*item.renamePartner) : -1;
}

}  // namespace kwsync_api
