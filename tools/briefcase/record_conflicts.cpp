/*
 * Reports, for status, what sync would do. RecordForStatus opens the briefcase's sync record
 * read-only with a short wait, and PlanForStatus plans against it. PlanConflicts keeps only the
 * plan's file conflicts. PrintConflicts and ConflictsJson then show them as text or as JSON. When
 * the record cannot be opened, the failure is explained on standard error and no plan is made, so
 * the caller gets nothing rather than a partial list.
 */
#include "record_conflicts.h"

#include <chrono>
#include <cstdio>
#include <memory>

#include "briefcase/sync/sync_engine.h"

namespace briefcase_cli {

std::unique_ptr<kwdll::sync::SyncRecord> RecordForStatus(const std::string& dosRoot) {
    kwdll::sync::RecordOpenFailure failure;
    // A status never waits long: it reports, and a busy record is said.
    std::unique_ptr<kwdll::sync::SyncRecord> record = kwdll::sync::SyncRecord::Open(
        dosRoot, kwdll::sync::RecordAccess::kRead, std::chrono::seconds(5), {}, &failure);
    // The message and the library's advice for the failure are printed, but the null pointer is
    // still returned, so callers must check it.
    if (!record) {
        std::fprintf(stderr,
                     "briefcase: status: %s; what only the record tells is not listed (new "
                     "files and folders, files made or deleted on either side, conflicts)\n%s\n",
                     failure.reason.c_str(),
                     kwdll::sync::RecordAdvice(failure.trouble, dosRoot).c_str());
    }
    return record;
}

std::optional<kwdll::sync::SyncPlan> PlanForStatus(const std::string& dosRoot,
                                                   const kwdll::sync::PlanOptions& options) {
    const std::unique_ptr<kwdll::sync::SyncRecord> record = RecordForStatus(dosRoot);
    // The reason was already printed by RecordForStatus, so this only passes the failure on as
    // nullopt.
    if (!record) return std::nullopt;
    return kwdll::sync::PlanSync(dosRoot, *record, options);
}

std::vector<RecordedConflict> PlanConflicts(const kwdll::sync::SyncPlan& plan) {
    std::vector<RecordedConflict> conflicts;
    for (const kwdll::sync::PlanItem& item : plan.items) {
        // Folder items and every action other than kConflict are skipped, so the list keeps the
        // plan's order of conflicting files only.
        if (item.folder || item.decision.action != kwdll::sync::SyncAction::kConflict) continue;
        // Both stamps start unset and are filled only for the sides that exist, so a side that was
        // deleted stays nullopt.
        RecordedConflict conflict{item.officePath, std::nullopt, std::nullopt,
                                  item.decision.reason};
        if (item.office) conflict.office = item.office->stamp;
        if (item.briefcase) conflict.briefcase = item.briefcase->stamp;
        conflicts.push_back(std::move(conflict));
    }
    return conflicts;
}

void PrintConflicts(const std::vector<RecordedConflict>& conflicts) {
    // No heading and no count line when there are no conflicts.
    if (conflicts.empty()) return;
    std::printf(
        "Conflicts (nothing of them is written by sync; settle them one by one with sync -i, "
        "or all at once with --prefer office|briefcase):\n");
    for (const RecordedConflict& item : conflicts) {
        // A deleted side has nothing to show: only the side that is left.
        std::string sides;
        // When both sides exist, sides reads "office <stamp>; briefcase <stamp>"; when only the
        // copy is left, just "briefcase <stamp>".
        if (item.office) sides = "office " + kwdll::sync::StampText(*item.office);
        if (item.briefcase) {
            if (!sides.empty()) sides += "; ";
            sides += "briefcase " + kwdll::sync::StampText(*item.briefcase);
        }
        std::printf("  conflict  %s  (%s: %s)\n", item.officePath.c_str(), item.reason.c_str(),
                    sides.c_str());
    }
    // The count line uses the plural except for 1, as in "1 conflict" and "3 conflicts".
    std::printf("%zu conflict%s\n", conflicts.size(), conflicts.size() == 1 ? "" : "s");
}

namespace {

nlohmann::ordered_json SideJson(const std::optional<kwdll::FileStamp>& stamp) {
    // A missing side becomes JSON null, so every entry keeps the same four keys.
    if (!stamp) return nullptr;
    return {{"modified", kwdll::sync::ModifiedText(*stamp)}, {"size", stamp->size}};
}

}  // namespace

nlohmann::ordered_json ConflictsJson(const std::vector<RecordedConflict>& conflicts) {
    // Starting from an explicit array means no conflicts give [] rather than null.
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const RecordedConflict& item : conflicts) {
        // ordered_json keeps the keys in this order in the output.
        list.push_back({{"office_path", item.officePath},
                        {"reason", item.reason},
                        {"office", SideJson(item.office)},
                        {"briefcase", SideJson(item.briefcase)}});
    }
    return list;
}

}  // namespace briefcase_cli
