#include "record_conflicts.h"

#include <cstdio>
#include <memory>

#include "sync_record.h"

namespace briefcase_cli {

std::vector<SyncItem> RecordedConflicts(const std::string& dosRoot) {
    std::string error;
    const std::unique_ptr<SyncRecord> record =
        SyncRecord::Open(dosRoot, SyncRecord::Access::kRead, &error);
    if (!record) {
        std::fprintf(stderr, "briefcase: %s\n", error.c_str());
        return {};
    }
    if (!record->Exists()) return {};
    std::vector<SyncItem> conflicts;
    for (SyncItem& item : PlanSync(dosRoot, *record).items) {
        if (item.action == SyncAction::kConflict && !item.byDates) {
            conflicts.push_back(std::move(item));
        }
    }
    return conflicts;
}

void PrintConflicts(const std::vector<SyncItem>& conflicts) {
    if (conflicts.empty()) return;
    std::printf(
        "Conflicts (edited on both sides since the copy was made; settle them with sync "
        "--prefer office|briefcase):\n");
    for (const SyncItem& item : conflicts) {
        std::printf("  conflict  %s  (office %s; briefcase %s)\n", item.officePath.c_str(),
                    StampText(*item.office).c_str(), StampText(*item.copy).c_str());
    }
    std::printf("%zu conflict%s\n", conflicts.size(), conflicts.size() == 1 ? "" : "s");
}

nlohmann::ordered_json ConflictsJson(const std::vector<SyncItem>& conflicts) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const SyncItem& item : conflicts) {
        list.push_back(
            {{"office_path", item.officePath},
             {"office", {{"modified", ModifiedText(*item.office)}, {"size", item.office->size}}},
             {"briefcase", {{"modified", ModifiedText(*item.copy)}, {"size", item.copy->size}}}});
    }
    return list;
}

}  // namespace briefcase_cli
