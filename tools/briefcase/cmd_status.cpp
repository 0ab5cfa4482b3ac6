// briefcase status ROOT [--json]: per office directory, the briefcase copies
// that differ from their office files (and which side is newer) and the office
// files that have no copy, then a one-line summary.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "briefcase/briefcase_handle.h"
#include "briefcase/inventory.h"
#include "briefcase/reconciliation.h"
#include "cli_support.h"
#include "platform/directory.h"
#include "platform/packed_date.h"
#include "record_conflicts.h"
#include "tree_arguments.h"

namespace {

struct Stamp {
    uint16_t date = 0;
    uint16_t time = 0;
    uint64_t size = 0;
};

struct ChangedFile {
    std::string name;
    Stamp briefcase;
    bool officeFound = false;
    Stamp office;
    const char* newer = "";  // "office", "briefcase" or "neither"
};

struct MissingFile {
    std::string name;
    Stamp office;
};

struct OfficeDirectory {
    std::string path;
    std::vector<ChangedFile> changed;
    std::vector<MissingFile> missing;
};

// Office directories in the order the walks met them.
class Report {
  public:
    OfficeDirectory& DirectoryOf(const std::string& officePath, std::string& name) {
        const size_t slash = officePath.find_last_of('\\');
        std::string directory = officePath.substr(0, slash == std::string::npos ? 0 : slash);
        name = officePath.substr(slash == std::string::npos ? 0 : slash + 1);
        if (directory.size() == 2 && directory[1] == ':') directory += '\\';
        const auto found = index_.find(directory);
        if (found != index_.end()) return directories_[found->second];
        index_.emplace(directory, directories_.size());
        directories_.push_back({directory, {}, {}});
        return directories_.back();
    }
    const std::vector<OfficeDirectory>& Directories() const { return directories_; }

  private:
    std::vector<OfficeDirectory> directories_;
    std::map<std::string, size_t> index_;
};

Stamp StampOf(const kwdll::InventoryEntry& entry) {
    return {entry.date, entry.time, entry.size};
}

// Which side is newer, by packed date and then time, as the library compares.
const char* NewerSide(const Stamp& office, const Stamp& briefcase) {
    if (office.date != briefcase.date) return office.date > briefcase.date ? "office" : "briefcase";
    if (office.time != briefcase.time) return office.time > briefcase.time ? "office" : "briefcase";
    return "neither";
}

std::string DateTimeText(const Stamp& stamp) {
    char text[32];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u",
                  platform::PackedYear(stamp.date), platform::PackedMonth(stamp.date),
                  platform::PackedDay(stamp.date), platform::PackedHour(stamp.time),
                  platform::PackedMinute(stamp.time), platform::PackedSecond(stamp.time));
    return text;
}

nlohmann::ordered_json StampJson(const Stamp& stamp) {
    return {{"modified", DateTimeText(stamp)}, {"size", stamp.size}};
}

void PrintText(const Report& report, size_t changed, size_t missing) {
    for (const OfficeDirectory& directory : report.Directories()) {
        std::printf("%s\n", directory.path.c_str());
        for (const ChangedFile& file : directory.changed) {
            std::string why;
            if (!file.officeFound) {
                why = "office file gone since the check";
            } else if (std::string_view(file.newer) == "neither") {
                why = file.office.size != file.briefcase.size ? "same time, different sizes"
                                                              : "same time, different contents";
            } else {
                why = std::string(file.newer) + " file is newer";
            }
            std::printf("  changed  %s  (%s; briefcase %s, %llu bytes)\n", file.name.c_str(),
                        why.c_str(), DateTimeText(file.briefcase).c_str(),
                        static_cast<unsigned long long>(file.briefcase.size));
        }
        for (const MissingFile& file : directory.missing) {
            std::printf("  missing  %s  (office %s, %llu bytes)\n", file.name.c_str(),
                        DateTimeText(file.office).c_str(),
                        static_cast<unsigned long long>(file.office.size));
        }
    }
    std::printf("%zu changed, %zu missing from the briefcase, in %zu office director%s\n", changed,
                missing, report.Directories().size(),
                report.Directories().size() == 1 ? "y" : "ies");
}

void PrintJson(const std::string& root, const Report& report, size_t changed, size_t missing,
               nlohmann::ordered_json conflicts) {
    nlohmann::ordered_json directories = nlohmann::ordered_json::array();
    for (const OfficeDirectory& directory : report.Directories()) {
        nlohmann::ordered_json changedFiles = nlohmann::ordered_json::array();
        for (const ChangedFile& file : directory.changed) {
            nlohmann::ordered_json item = {{"name", file.name},
                                           {"newer", file.newer},
                                           {"briefcase", StampJson(file.briefcase)}};
            item["office"] =
                file.officeFound ? StampJson(file.office) : nlohmann::ordered_json(nullptr);
            changedFiles.push_back(std::move(item));
        }
        nlohmann::ordered_json missingFiles = nlohmann::ordered_json::array();
        for (const MissingFile& file : directory.missing) {
            missingFiles.push_back({{"name", file.name}, {"office", StampJson(file.office)}});
        }
        directories.push_back({{"office_directory", directory.path},
                               {"changed", std::move(changedFiles)},
                               {"missing", std::move(missingFiles)}});
    }
    const nlohmann::ordered_json document = {
        {"briefcase", root},
        {"directories", std::move(directories)},
        {"conflicts", std::move(conflicts)},
        {"summary",
         {{"changed", changed}, {"missing", missing}, {"in_sync", changed + missing == 0}}}};
    std::printf("%s\n", document.dump(2).c_str());
}

int Run(const std::string& argument, bool json) {
    std::optional<std::string> root = briefcase_cli::BriefcaseRootArgument(argument);
    if (!root) return briefcase_cli::kExitUsage;
    kwdll::Briefcase handle(root->data());

    Report report;
    size_t changed = 0;
    size_t missing = 0;
    std::string name;
    std::vector<std::string> differing;  // the copies a sync conflict can only be among
    kwdll::InventoryEntry* list = kwdll::ListChangedFiles(handle);
    for (const kwdll::InventoryEntry* entry = list; entry != nullptr; entry = entry->next) {
        differing.emplace_back(entry->path);
        OfficeDirectory& directory = report.DirectoryOf(entry->path, name);
        ChangedFile file{name, StampOf(*entry), false, {}, "neither"};
        // The record carries the copy's stamp; the office side is looked up.
        platform::DirectorySearch search;
        platform::FindEntry office;
        if (search.First(entry->path, 0, office) == 0) {
            file.officeFound = true;
            file.office = {office.stamp.date, office.stamp.time, office.size};
            file.newer = NewerSide(file.office, file.briefcase);
        }
        directory.changed.push_back(std::move(file));
        ++changed;
    }
    kwdll::FreeEntryList(list);

    list = kwdll::ListMissingFiles(handle);
    for (const kwdll::InventoryEntry* entry = list; entry != nullptr; entry = entry->next) {
        report.DirectoryOf(entry->path, name).missing.push_back({name, StampOf(*entry)});
        ++missing;
    }
    kwdll::FreeEntryList(list);

    const std::vector<briefcase_cli::SyncItem> conflicts =
        briefcase_cli::RecordedConflicts(*root, differing);
    if (json) {
        PrintJson(*root, report, changed, missing, briefcase_cli::ConflictsJson(conflicts));
    } else {
        PrintText(report, changed, missing);
        briefcase_cli::PrintConflicts(conflicts);
    }
    return briefcase_cli::kExitSuccess;
}

briefcase_cli::Runner Setup(CLI::App& command) {
    auto root = std::make_shared<std::string>();
    auto json = std::make_shared<bool>(false);
    command.add_option("ROOT", *root, "Briefcase root directory (DOS or host path)")->required();
    command.add_flag("--json", *json, "Print the report as JSON");
    return [root, json] { return Run(*root, *json); };
}

const briefcase_cli::CommandRegistration registered{
    "status",
    "List briefcase copies that differ from their office files, and office files "
    "without a copy",
    Setup};

}  // namespace
