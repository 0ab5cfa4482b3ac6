#include "record_conflicts.h"

#include <chrono>
#include <cstdio>
#include <memory>

#include "briefcase/briefcase_handle.h"
#include "briefcase/sync/content_hash.h"
#include "briefcase/sync/sync_engine.h"
#include "briefcase/sync/sync_plan.h"

namespace briefcase_cli {

std::vector<RecordedConflict> RecordedConflicts(const std::string& dosRoot,
                                                const std::vector<std::string>& differing) {
    kwdll::sync::RecordOpenFailure failure;
    // A status never waits long: it reports, and a busy record is said.
    const std::unique_ptr<kwdll::sync::SyncRecord> record = kwdll::sync::SyncRecord::Open(
        dosRoot, kwdll::sync::RecordAccess::kRead, std::chrono::seconds(5), {}, &failure);
    if (!record) {
        std::fprintf(stderr, "briefcase: status: conflicts unknown: %s\n%s\n",
                     failure.reason.c_str(),
                     kwdll::sync::RecordAdvice(failure.trouble, dosRoot).c_str());
        return {};
    }
    std::vector<char> rootText(dosRoot.begin(), dosRoot.end());
    rootText.push_back('\0');
    const kwdll::Briefcase handle(rootText.data());
    std::vector<RecordedConflict> conflicts;
    for (const std::string& office : differing) {
        const std::string copy = handle.BriefcasePathOf(office).value_or(std::string());
        if (copy.empty()) continue;
        const std::optional<kwdll::sync::FileStamp> officeStamp = kwdll::sync::FileStampOf(office);
        const std::optional<kwdll::sync::FileStamp> copyStamp = kwdll::sync::FileStampOf(copy);
        if (!officeStamp || !copyStamp) continue;
        std::optional<kwdll::sync::SideState> officeSide = kwdll::sync::SideState{*officeStamp, {}};
        std::optional<kwdll::sync::SideState> copySide = kwdll::sync::SideState{*copyStamp, {}};
        const kwdll::sync::Decision decision =
            kwdll::sync::JudgeSides(record->Find(office), office, officeSide, copy, copySide);
        if (decision.action == kwdll::sync::SyncAction::kConflict) {
            conflicts.push_back({office, *officeStamp, *copyStamp, decision.reason});
        }
    }
    return conflicts;
}

void PrintConflicts(const std::vector<RecordedConflict>& conflicts) {
    if (conflicts.empty()) return;
    std::printf(
        "Conflicts (nothing of them is written by sync; settle them with sync "
        "--prefer office|briefcase):\n");
    for (const RecordedConflict& item : conflicts) {
        std::printf("  conflict  %s  (%s: office %s; briefcase %s)\n", item.officePath.c_str(),
                    item.reason.c_str(), kwdll::sync::StampText(item.office).c_str(),
                    kwdll::sync::StampText(item.briefcase).c_str());
    }
    std::printf("%zu conflict%s\n", conflicts.size(), conflicts.size() == 1 ? "" : "s");
}

nlohmann::ordered_json ConflictsJson(const std::vector<RecordedConflict>& conflicts) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const RecordedConflict& item : conflicts) {
        list.push_back(
            {{"office_path", item.officePath},
             {"reason", item.reason},
             {"office",
              {{"modified", kwdll::sync::ModifiedText(item.office)}, {"size", item.office.size}}},
             {"briefcase",
              {{"modified", kwdll::sync::ModifiedText(item.briefcase)},
               {"size", item.briefcase.size}}}});
    }
    return list;
}

}  // namespace briefcase_cli
