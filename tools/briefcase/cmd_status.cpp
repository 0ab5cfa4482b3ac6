// briefcase status ROOT [--json] [--all]: per office directory, the briefcase
// copies that differ from their office files (and which side is newer), the
// office files that have no copy, the copies whose office file is gone and the
// office subdirectories new since the copies were made and the entries no DOS
// path can name (so they have no copy), then a summary with the number of
// hidden entries left out (--all lists them). Exit status as diff's: 0 in
// sync, 1 differences, 2 trouble.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "briefcase/briefcase_handle.h"
#include "briefcase/newer_side.h"
#include "briefcase/status_lists.h"
#include "briefcase/sync/sync_engine.h"
#include "cli_support.h"
#include "existing_root.h"
#include "failure_reason.h"
#include "json_text.h"
#include "platform/dos_text.h"
#include "platform/drives.h"
#include "platform/packed_date.h"
#include "record_conflicts.h"
#include "skipped_directories.h"
#include "tree_arguments.h"

namespace {

using Stamp = kwdll::sync::FileStamp;

struct ChangedFile {
    std::string name;
    Stamp briefcase;
    Stamp office;            // the office file it was compared with
    const char* newer = "";  // "office", "briefcase" or "neither"
};

struct MissingFile {
    std::string name;
    Stamp office;
};

// A copy whose office file is gone, an office subdirectory new since the
// copies were made, or a hidden or unnamable entry on either side (no stamp).
struct SurveyedName {
    std::string name;
    Stamp stamp;
    bool inBriefcase = false;
};

struct OfficeDirectory {
    std::string path;
    std::vector<ChangedFile> changed;
    std::vector<MissingFile> missing;
    std::vector<SurveyedName> gone;
    std::vector<SurveyedName> newDirectories;
    std::vector<SurveyedName> hidden;
    std::vector<SurveyedName> unnamable;  // host names holding a backslash or a colon
    std::vector<SurveyedName> reserved;   // names of the library's temporary copies
};

struct Totals {
    size_t changed = 0;
    size_t missing = 0;
    size_t gone = 0;
    size_t newDirectories = 0;
    size_t hidden = 0;
    size_t unnamable = 0;
    size_t reserved = 0;
    size_t conflicts = 0;  // among the changed ones: edited on both sides, by the record
    bool InSync() const {
        return changed + missing + gone + newDirectories + unnamable + reserved == 0;
    }
};

// Office directories in the order the walks met them.
class Report {
  public:
    OfficeDirectory& DirectoryOf(const std::string& officePath, std::string& name) {
        const size_t slash = officePath.find_last_of('\\');
        std::string directory = officePath.substr(0, slash == std::string::npos ? 0 : slash);
        name = officePath.substr(slash == std::string::npos ? 0 : slash + 1);
        return DirectoryAt(std::move(directory));
    }
    OfficeDirectory& DirectoryAt(std::string directory) {
        if (directory.size() == 2 && platform::HasDrivePrefix(directory)) directory += '\\';
        const auto found = index_.find(directory);
        if (found != index_.end()) return directories_[found->second];
        index_.emplace(directory, directories_.size());
        directories_.push_back({directory, {}, {}, {}, {}, {}, {}, {}});
        return directories_.back();
    }
    const std::vector<OfficeDirectory>& Directories() const { return directories_; }

  private:
    std::vector<OfficeDirectory> directories_;
    std::map<std::string, size_t> index_;
};

Stamp StampOf(const kwdll::SideStamp& stamp) {
    return {stamp.date, stamp.time, stamp.size};
}

// Which side is newer, by the library's own rule.
const char* NewerText(const Stamp& office, const Stamp& briefcase) {
    switch (kwdll::CompareStamps({office.date, office.time}, {briefcase.date, briefcase.time})) {
        case kwdll::NewerSide::First:
            return "office";
        case kwdll::NewerSide::Second:
            return "briefcase";
        case kwdll::NewerSide::Neither:
            break;
    }
    return "neither";
}

// The base name of a DOS path.
std::string_view BaseName(std::string_view path) {
    return path.substr(path.rfind('\\') + 1);
}

// Whether an office file without a copy of its exact name is, by the one case
// rule sync follows, the office side of a copy named in another case: one no
// office file of exactly its name claims. Such a file is no more missing than
// sync would call it new.
bool PairedByCase(const kwdll::Briefcase& handle, const std::string& officePath) {
    const std::optional<std::string> copyPath = handle.BriefcasePathOf(officePath);
    if (!copyPath) return false;
    const std::optional<platform::ResolvedPath> copy = platform::ResolvePath(*copyPath);
    if (!copy || copy->lastMissing) return false;
    const std::string_view copyName = BaseName(copy->dos);
    if (copyName == BaseName(officePath)) return false;
    const std::string officeFolder(officePath.substr(0, officePath.rfind('\\')));
    const std::optional<platform::ResolvedPath> twin =
        platform::ResolvePath(officeFolder + "\\" + std::string(copyName));
    return !twin || twin->lastMissing || BaseName(twin->dos) != copyName;
}

std::string DateTimeText(const Stamp& stamp) {
    return kwdll::sync::ModifiedText(stamp);
}

nlohmann::ordered_json StampJson(const Stamp& stamp) {
    return {{"modified", DateTimeText(stamp)}, {"size", stamp.size}};
}

unsigned long long Wide(uint64_t value) {
    return value;
}

bool HasLines(const OfficeDirectory& directory, bool all) {
    return !directory.changed.empty() || !directory.missing.empty() || !directory.gone.empty() ||
           !directory.newDirectories.empty() || !directory.unnamable.empty() ||
           !directory.reserved.empty() || (all && !directory.hidden.empty());
}

void PrintText(const Report& report, const Totals& totals, bool all) {
    size_t shown = 0;
    for (const OfficeDirectory& directory : report.Directories()) {
        if (!HasLines(directory, all)) continue;
        ++shown;
        std::printf("%s\n", directory.path.c_str());
        for (const ChangedFile& file : directory.changed) {
            std::string why;
            if (std::string_view(file.newer) == "neither") {
                why = file.office.size != file.briefcase.size ? "same time, different sizes"
                                                              : "same time, different contents";
            } else {
                why = std::string(file.newer) + " file is newer";
            }
            std::printf("  changed  %s  (%s; briefcase %s, %llu bytes)\n", file.name.c_str(),
                        why.c_str(), DateTimeText(file.briefcase).c_str(),
                        Wide(file.briefcase.size));
        }
        for (const MissingFile& file : directory.missing) {
            std::printf("  missing  %s  (office %s, %llu bytes)\n", file.name.c_str(),
                        DateTimeText(file.office).c_str(), Wide(file.office.size));
        }
        for (const SurveyedName& file : directory.gone) {
            std::printf(
                "  gone     %s  (the office file no longer exists; briefcase %s, %llu "
                "bytes)\n",
                file.name.c_str(), DateTimeText(file.stamp).c_str(), Wide(file.stamp.size));
        }
        for (const SurveyedName& folder : directory.newDirectories) {
            std::printf("  new dir  %s  (office subdirectory new since the copies were made, %s)\n",
                        folder.name.c_str(), DateTimeText(folder.stamp).c_str());
        }
        for (const SurveyedName& entry : directory.unnamable) {
            std::printf("  no name  %s  (%s; %s)\n", entry.name.c_str(),
                        entry.inBriefcase ? "briefcase" : "office",
                        briefcase_cli::UnnamableReason(entry.name).c_str());
        }
        for (const SurveyedName& entry : directory.reserved) {
            std::printf("  reserved %s  (%s; %s)\n", entry.name.c_str(),
                        entry.inBriefcase ? "briefcase" : "office", briefcase_cli::kReservedReason);
        }
        if (!all) continue;
        for (const SurveyedName& entry : directory.hidden) {
            std::printf("  hidden   %s  (%s, left out)\n", entry.name.c_str(),
                        entry.inBriefcase ? "briefcase" : "office");
        }
    }
    std::printf(
        "%zu changed, %zu missing from the briefcase, %zu gone from the office, %zu new "
        "office director%s, in %zu office director%s\n",
        totals.changed, totals.missing, totals.gone, totals.newDirectories,
        totals.newDirectories == 1 ? "y" : "ies", shown, shown == 1 ? "y" : "ies");
    if (totals.unnamable != 0) {
        std::printf("%zu entr%s no DOS path can name, with no copy\n", totals.unnamable,
                    totals.unnamable == 1 ? "y" : "ies");
    }
    if (totals.reserved != 0) {
        std::printf("%zu entr%s named like the briefcase's temporary copies, with no copy\n",
                    totals.reserved, totals.reserved == 1 ? "y" : "ies");
    }
    if (totals.hidden != 0) {
        std::printf("%zu hidden entr%s left out%s\n", totals.hidden,
                    totals.hidden == 1 ? "y" : "ies", all ? "" : " (--all lists them)");
    }
}

nlohmann::ordered_json SurveyedJson(const std::vector<SurveyedName>& names, bool side) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const SurveyedName& entry : names) {
        nlohmann::ordered_json item;
        briefcase_cli::SetName(item, "name", entry.name);
        if (side) {
            item["side"] = entry.inBriefcase ? "briefcase" : "office";
        } else {
            item[entry.inBriefcase ? "briefcase" : "office"] = StampJson(entry.stamp);
        }
        list.push_back(std::move(item));
    }
    return list;
}

void PrintJson(const std::string& root, const Report& report, const Totals& totals, bool all,
               nlohmann::ordered_json conflicts) {
    nlohmann::ordered_json directories = nlohmann::ordered_json::array();
    for (const OfficeDirectory& directory : report.Directories()) {
        if (!HasLines(directory, all)) continue;
        nlohmann::ordered_json changedFiles = nlohmann::ordered_json::array();
        for (const ChangedFile& file : directory.changed) {
            nlohmann::ordered_json item;
            briefcase_cli::SetName(item, "name", file.name);
            item["newer"] = file.newer;
            item["briefcase"] = StampJson(file.briefcase);
            item["office"] = StampJson(file.office);
            changedFiles.push_back(std::move(item));
        }
        nlohmann::ordered_json missingFiles = nlohmann::ordered_json::array();
        for (const MissingFile& file : directory.missing) {
            nlohmann::ordered_json item;
            briefcase_cli::SetName(item, "name", file.name);
            item["office"] = StampJson(file.office);
            missingFiles.push_back(std::move(item));
        }
        nlohmann::ordered_json item;
        briefcase_cli::SetName(item, "office_directory", directory.path);
        item["changed"] = std::move(changedFiles);
        item["missing"] = std::move(missingFiles);
        item["gone"] = SurveyedJson(directory.gone, false);
        item["new_directories"] = SurveyedJson(directory.newDirectories, false);
        item["unnamable"] = SurveyedJson(directory.unnamable, true);
        item["reserved"] = SurveyedJson(directory.reserved, true);
        if (all) item["hidden"] = SurveyedJson(directory.hidden, true);
        directories.push_back(std::move(item));
    }
    nlohmann::ordered_json document;
    briefcase_cli::SetName(document, "briefcase", root);
    document["directories"] = std::move(directories);
    document["conflicts"] = std::move(conflicts);
    document["summary"] = {
        {"changed", totals.changed},     {"missing", totals.missing},
        {"gone", totals.gone},           {"new_directories", totals.newDirectories},
        {"unnamable", totals.unnamable}, {"reserved", totals.reserved},
        {"hidden", totals.hidden},       {"conflicts", totals.conflicts},
        {"in_sync", totals.InSync()}};
    // Names that are not UTF-8 carry their bytes in *_hex; the text gets U+FFFD.
    std::printf(
        "%s\n",
        document.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace).c_str());
}

void AddSurveyed(Report& report, const std::vector<kwdll::SurveyedEntry>& entries,
                 std::vector<SurveyedName> OfficeDirectory::*list, size_t& total) {
    std::string name;
    for (const kwdll::SurveyedEntry& entry : entries) {
        OfficeDirectory& directory = report.DirectoryOf(entry.officePath, name);
        (directory.*list).push_back({name, StampOf(entry.stamp), entry.inBriefcase});
        ++total;
    }
}

tools::ExitCode Run(const std::string& argument, bool json, bool all) {
    std::optional<std::string> root = briefcase_cli::ReadableRootArgument(argument);
    if (!root) return tools::ExitCode::kTrouble;
    kwdll::Briefcase handle(root->data());
    const briefcase_cli::SkippedDirectories skipped;

    Report report;
    Totals totals;
    std::string name;
    const kwdll::StatusLists lists = kwdll::CollectStatusLists(handle);
    std::vector<std::string> differing;  // the copies a sync conflict can only be among
    for (const kwdll::ChangedCopy& entry : lists.changed) {
        differing.emplace_back(entry.officePath);
        OfficeDirectory& directory = report.DirectoryOf(entry.officePath, name);
        ChangedFile file{name, StampOf(entry.copy), StampOf(entry.office), "neither"};
        file.newer = NewerText(file.office, file.briefcase);
        directory.changed.push_back(std::move(file));
        ++totals.changed;
    }

    for (const kwdll::OfficeOnlyFile& entry : lists.missing) {
        if (PairedByCase(handle, entry.officePath)) continue;
        report.DirectoryOf(entry.officePath, name).missing.push_back({name, StampOf(entry.office)});
        ++totals.missing;
    }

    AddSurveyed(report, lists.gone, &OfficeDirectory::gone, totals.gone);
    AddSurveyed(report, lists.newDirectories, &OfficeDirectory::newDirectories,
                totals.newDirectories);
    AddSurveyed(report, lists.hidden, &OfficeDirectory::hidden, totals.hidden);
    for (const kwdll::UnnamableEntry& entry : lists.unnamable) {
        report.DirectoryAt(entry.officeDirectory)
            .unnamable.push_back({entry.hostName, {}, entry.inBriefcase});
        ++totals.unnamable;
    }
    for (const kwdll::ReservedEntry& entry : lists.reserved) {
        report.DirectoryAt(entry.officeDirectory)
            .reserved.push_back({entry.hostName, {}, entry.inBriefcase});
        ++totals.reserved;
    }

    const std::vector<briefcase_cli::RecordedConflict> conflicts =
        briefcase_cli::RecordedConflicts(*root, differing);
    totals.conflicts = conflicts.size();
    if (json) {
        PrintJson(*root, report, totals, all, briefcase_cli::ConflictsJson(conflicts));
    } else {
        PrintText(report, totals, all);
        briefcase_cli::PrintConflicts(conflicts);
    }
    std::fflush(stdout);
    // A briefcase directory that could not be read makes the report partial.
    if (skipped.Report() != 0) return tools::ExitCode::kTrouble;
    return totals.InSync() ? tools::ExitCode::kSuccess : tools::ExitCode::kFailure;
}

briefcase_cli::Runner Setup(CLI::App& command) {
    auto root = std::make_shared<std::string>();
    auto json = std::make_shared<bool>(false);
    auto all = std::make_shared<bool>(false);
    command.add_option("ROOT", *root, "Briefcase root directory (DOS or host path)")->required();
    command.add_flag("--json", *json, "Print the report as JSON");
    command.add_flag("--all", *all,
                     "Also list the hidden entries (dot names, hidden or system files) left out");
    command.footer(
        "Lists, per office directory the briefcase holds copies from: copies that differ from\n"
        "their office files (which side is newer), office files without a copy, copies whose\n"
        "office file is gone, and office subdirectories new since the copies were made. Hidden\n"
        "entries are left out of every comparison; their number is shown and --all lists them.\n"
        "Entries whose names hold '\\' or ':' cannot be named by a DOS path and so have no copy;\n"
        "they are always listed (\"no name\") and count as differences.\n"
        "In JSON, a name that is not valid UTF-8 has U+FFFD for each bad byte and its exact\n"
        "bytes in hexadecimal beside it (name_hex).\n"
        "Exit status, as diff's: 0 in sync, 1 differences found, 2 trouble (a bad argument, a\n"
        "missing or unreadable root, or a briefcase directory that could not be read).");
    return [root, json, all] { return Run(*root, *json, *all); };
}

const briefcase_cli::CommandRegistration registered{
    "status",
    "List briefcase copies that differ from their office files, and office files "
    "without a copy",
    Setup};

}  // namespace
