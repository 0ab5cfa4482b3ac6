#include "record_conflicts.h"

#include <cstdio>
#include <memory>

#include "briefcase/briefcase_handle.h"

#include "briefcase/sync/sync_record.h"

namespace briefcase_cli {

std::vector<SyncItem> RecordedConflicts(const std::string& dosRoot,
                                        const std::vector<std::string>& differing) {
    std::string error;
    const std::unique_ptr<SyncRecord> record =
        SyncRecord::Open(dosRoot, SyncRecord::Access::kRead, &error);
    if (!record) {
        std::fprintf(stderr, "briefcase: %s\n", error.c_str());
        return {};
    }
    if (!record->Exists()) return {};
    std::vector<char> rootText(dosRoot.begin(), dosRoot.end());
    rootText.push_back('\0');
    const kwdll::Briefcase handle(rootText.data());
    std::vector<SyncItem> conflicts;
    for (const std::string& office : differing) {
        if (record->Find(office) == nullptr) continue;
        SyncItem item;
        item.officePath = office;
        item.briefcasePath = handle.BriefcasePathOf(office).value_or(std::string());
        item.office = ReadStamp(office);
        item.copy = ReadStamp(item.briefcasePath);
        if (item.briefcasePath.empty() || !item.office || !item.copy) continue;
        JudgeItem(item, *record);
        if (item.action == SyncAction::kConflict) conflicts.push_back(std::move(item));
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
