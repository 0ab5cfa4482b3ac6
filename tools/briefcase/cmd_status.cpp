// briefcase status ROOT [--json] [--all]: per office directory, the briefcase
// copies that differ from their office files (and which side is newer), and
// what a sync would find beside them, as its plan finds it (by listing both
// sides and reading the sync record, never by comparing folder dates): office
// files and folders without a copy, copies whose office file was deleted,
// copies made in the briefcase, copies deleted there, and the conflicts. Then
// the entries no DOS path can name (so they have no copy) and a summary with
// the number of hidden entries left out (--all lists them). Exit status as
// diff's: 0 in sync, 1 differences, 2 trouble.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "briefcase/common/briefcase_handle.h"
#include "briefcase/sync/sync_engine.h"
#include "briefcase/sync/sync_plan.h"
#include "briefcase/transfer/newer_side.h"
#include "briefcase/tree/status_lists.h"
#include "cli_support.h"
#include "dos_argument.h"
#include "failure_text.h"
#include "file_progress.h"
#include "json_text.h"
#include "platform/cause.h"
#include "platform/dos_text.h"
#include "platform/drives.h"
#include "platform/packed_date.h"
#include "record_conflicts.h"
#include "skipped_directories.h"
#include "tools/progress.h"
#include "tools/progress_options.h"

namespace {

using Stamp = kwdll::FileStamp;

// Why a file is on one side only, as the plan decides it by the sync record.
constexpr const char* kGoneText = "the office file was deleted; the copy is unchanged";
constexpr const char* kCreatedText = "made in the briefcase: sync creates it in the office";
constexpr const char* kDeletedText = "the copy was deleted; the office file is unchanged";

struct ChangedFile {
    std::string name;
    Stamp briefcase;
    Stamp office;            // the office file it was compared with
    const char* newer = "";  // "office", "briefcase" or "neither"
};

// A file on one side only (the stamp of the side it is on), a new office
// folder (no stamp), or a hidden or unnamable entry on either side (no stamp).
struct SurveyedName {
    std::string name;
    Stamp stamp;
    bool inBriefcase = false;
};

struct OfficeDirectory {
    std::string path;
    std::vector<ChangedFile> changed;
    std::vector<SurveyedName> missing;  // office files without a copy or a row
    std::vector<SurveyedName> gone;     // copies whose office file was deleted
    std::vector<SurveyedName> created;  // copies made in the briefcase
    std::vector<SurveyedName> deleted;  // copies deleted, office file unchanged
    std::vector<SurveyedName> newDirectories;
    std::vector<SurveyedName> hidden;
    std::vector<SurveyedName> unnamable;  // host names holding a backslash or a colon
    std::vector<SurveyedName> reserved;   // names of the library's temporary copies
};

struct Totals {
    size_t changed = 0;
    size_t missing = 0;
    size_t gone = 0;
    size_t created = 0;
    size_t deleted = 0;
    size_t newDirectories = 0;
    size_t hidden = 0;
    size_t unnamable = 0;
    size_t reserved = 0;
    size_t conflicts = 0;
    bool InSync() const {
        return changed + missing + gone + created + deleted + newDirectories + unnamable +
                   reserved + conflicts ==
               0;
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
        // The changed list spells a folder as the briefcase does, the plan as
        // the office does: one folder either way.
        std::string key = platform::AsciiUpper(directory);
        const auto found = index_.find(key);
        if (found != index_.end()) return directories_[found->second];
        index_.emplace(std::move(key), directories_.size());
        directories_.push_back({});
        directories_.back().path = std::move(directory);
        return directories_.back();
    }
    const std::vector<OfficeDirectory>& Directories() const { return directories_; }

  private:
    std::vector<OfficeDirectory> directories_;
    std::map<std::string, size_t> index_;
};

// Which side is newer, by the library's own rule.
const char* NewerText(const Stamp& office, const Stamp& briefcase) {
    switch (kwdll::CompareStamps(office.modified, briefcase.modified)) {
        case kwdll::NewerSide::kFirst:
            return "office";
        case kwdll::NewerSide::kSecond:
            return "briefcase";
        case kwdll::NewerSide::kNeither:
            break;
    }
    return "neither";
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
           !directory.created.empty() || !directory.deleted.empty() ||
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
        for (const SurveyedName& file : directory.missing) {
            std::printf("  missing  %s  (office %s, %llu bytes)\n", file.name.c_str(),
                        DateTimeText(file.stamp).c_str(), Wide(file.stamp.size));
        }
        const auto sided = [](const char* word, const std::vector<SurveyedName>& files,
                              const char* why) {
            for (const SurveyedName& file : files) {
                std::printf("  %-8s %s  (%s; %s %s, %llu bytes)\n", word, file.name.c_str(), why,
                            file.inBriefcase ? "briefcase" : "office",
                            DateTimeText(file.stamp).c_str(), Wide(file.stamp.size));
            }
        };
        sided("gone", directory.gone, kGoneText);
        sided("created", directory.created, kCreatedText);
        sided("deleted", directory.deleted, kDeletedText);
        for (const SurveyedName& folder : directory.newDirectories) {
            std::printf("  new dir  %s  (office folder without a copy)\n", folder.name.c_str());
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
    if (totals.created + totals.deleted != 0) {
        std::printf("%zu made in the briefcase, %zu deleted from the briefcase\n", totals.created,
                    totals.deleted);
    }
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

// side: the side each is on, in place of its stamp; stamp: each has one.
nlohmann::ordered_json SurveyedJson(const std::vector<SurveyedName>& names, bool side,
                                    bool stamp = true) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const SurveyedName& entry : names) {
        nlohmann::ordered_json item;
        briefcase_cli::SetName(item, "name", entry.name);
        if (side) {
            item["side"] = entry.inBriefcase ? "briefcase" : "office";
        } else if (stamp) {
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
        nlohmann::ordered_json item;
        briefcase_cli::SetName(item, "office_directory", directory.path);
        item["changed"] = std::move(changedFiles);
        item["missing"] = SurveyedJson(directory.missing, false);
        item["gone"] = SurveyedJson(directory.gone, false);
        item["created"] = SurveyedJson(directory.created, false);
        item["deleted"] = SurveyedJson(directory.deleted, false);
        item["new_directories"] = SurveyedJson(directory.newDirectories, false, false);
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
        {"gone", totals.gone},           {"created", totals.created},
        {"deleted", totals.deleted},     {"new_directories", totals.newDirectories},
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
        (directory.*list).push_back({name, entry.stamp, entry.inBriefcase});
        ++total;
    }
}

// The plan's files and folders on one side only, each in its list.
void AddPlanned(Report& report, Totals& totals, const kwdll::sync::SyncPlan& plan) {
    using kwdll::sync::SyncAction;
    std::string name;
    for (const kwdll::sync::PlanItem& item : plan.items) {
        const SyncAction action = item.decision.action;
        if (item.folder) {
            // A folder made or deleted on one side comes with its files; only
            // a new office folder is not walked into.
            if (action != SyncAction::kNew) continue;
            report.DirectoryOf(item.officePath, name).newDirectories.push_back({name, {}, false});
            ++totals.newDirectories;
            continue;
        }
        std::vector<SurveyedName> OfficeDirectory::*list = nullptr;
        size_t* total = nullptr;
        switch (action) {
            case SyncAction::kNew:
                list = &OfficeDirectory::missing;
                total = &totals.missing;
                break;
            case SyncAction::kDeletedInOffice:
                list = &OfficeDirectory::gone;
                total = &totals.gone;
                break;
            case SyncAction::kCreate:
                list = &OfficeDirectory::created;
                total = &totals.created;
                break;
            case SyncAction::kDeletedInBriefcase:
                list = &OfficeDirectory::deleted;
                total = &totals.deleted;
                break;
            default:
                continue;
        }
        const std::optional<kwdll::sync::SideState>& side =
            item.office ? item.office : item.briefcase;
        if (!side) continue;
        const Stamp& stamp = side->stamp;
        (report.DirectoryOf(item.officePath, name).*list).push_back({name, stamp, !item.office});
        ++*total;
    }
}

// The plan's failures on the office side: what it could not look at there
// leaves the report partial. The briefcase's unreadable folders are named by
// the library's walk (SkippedDirectories), so they are not named twice.
size_t ReportPlanProblems(const std::string& root, const kwdll::sync::SyncPlan& plan) {
    const std::string folded = platform::AsciiUpper(root);
    size_t count = 0;
    for (const kwdll::sync::PlanProblem& problem : plan.problems) {
        if (!problem.failure) continue;
        const std::string path = platform::AsciiUpper(problem.path);
        const bool inBriefcase =
            path == folded || (path.starts_with(folded) && path[folded.size()] == '\\');
        if (inBriefcase && problem.cause) continue;
        const std::string cause = platform::CauseText(problem.cause);
        std::fprintf(stderr, "briefcase: status: %s: %s%s%s\n", problem.path.c_str(),
                     problem.what.c_str(), cause.empty() ? "" : ": ", cause.c_str());
        ++count;
    }
    return count;
}

tools::ExitCode Run(const std::string& argument, bool json, bool all, bool checksum,
                    tools::ProgressStyle style) {
    std::optional<std::string> root =
        briefcase_cli::RootArgument(argument, briefcase_cli::RootNeed::kReadable);
    if (!root) return tools::ExitCode::kTrouble;
    kwdll::Briefcase handle(*root);
    const briefcase_cli::SkippedDirectories skipped;

    Report report;
    Totals totals;
    std::string name;
    // Read-only, as a dry run plans: what a sync would find.
    const std::unique_ptr<kwdll::sync::SyncRecord> record = briefcase_cli::RecordForStatus(*root);
    // The walks tell nothing as they go but the bytes of the files they read
    // to compare: the line names the step and keeps its time running.
    std::optional<tools::Progress> line(std::in_place, "status", style);
    uint64_t read = 0;
    uint64_t lastDone = 0;
    std::optional<briefcase_cli::ByteFeed> bytes(std::in_place,
                                                 [&](const char*, uint64_t done, uint64_t) {
                                                     // A new file, or a new pass over one.
                                                     if (done < lastDone) lastDone = 0;
                                                     read += done - lastDone;
                                                     lastDone = done;
                                                     line->SetBytes(read);
                                                     line->Update();
                                                 });
    line->SetNote("reading both sides");
    line->KeepAlive();
    line->Update();
    // One read of each folder: the plan takes the listings the lists' walk made.
    kwdll::StatusLists lists = kwdll::CollectStatusLists(handle, true);
    for (const kwdll::ChangedCopy& entry : lists.changed) {
        OfficeDirectory& directory = report.DirectoryOf(entry.officePath, name);
        ChangedFile file{name, entry.copy, entry.office, "neither"};
        file.newer = NewerText(file.office, file.briefcase);
        directory.changed.push_back(std::move(file));
        ++totals.changed;
    }

    kwdll::sync::PlanOptions options;
    options.listings = std::move(lists.listings);
    options.checksum = checksum;
    std::optional<kwdll::sync::SyncPlan> plan;
    line->SetNote("comparing with the sync record");
    line->Update();
    if (record) plan = kwdll::sync::PlanSync(*root, *record, options);
    bytes.reset();
    line.reset();
    std::vector<briefcase_cli::RecordedConflict> conflicts;
    size_t problems = 0;
    if (plan) {
        AddPlanned(report, totals, *plan);
        conflicts = briefcase_cli::PlanConflicts(*plan);
        problems = ReportPlanProblems(*root, *plan);
    }
    totals.conflicts = conflicts.size();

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

    if (json) {
        PrintJson(*root, report, totals, all, briefcase_cli::ConflictsJson(conflicts));
    } else {
        PrintText(report, totals, all);
        briefcase_cli::PrintConflicts(conflicts);
    }
    std::fflush(stdout);
    // A folder that could not be read, or a record that could not, makes the
    // report partial.
    if (skipped.Report() != 0 || !plan || problems != 0) return tools::ExitCode::kTrouble;
    return totals.InSync() ? tools::ExitCode::kSuccess : tools::ExitCode::kFailure;
}

briefcase_cli::Runner Setup(CLI::App& command) {
    auto root = std::make_shared<std::string>();
    auto json = std::make_shared<bool>(false);
    auto all = std::make_shared<bool>(false);
    auto progress = std::make_shared<bool>(false);
    auto quiet = std::make_shared<bool>(false);
    auto checksum = std::make_shared<bool>(false);
    command.add_option("ROOT", *root, "Briefcase root directory (DOS or host path)")->required();
    command.add_flag("--json", *json, "Print the report as JSON");
    command.add_flag("--all", *all,
                     "Also list the hidden entries (dot names, hidden or system files) left out");
    command.add_flag("-c,--checksum", *checksum,
                     "Judge every file by its contents against the sync record, as sync "
                     "--checksum does: reads every file on both sides");
    tools::AddProgressOptions(command, *progress, quiet.get());
    command.footer(
        "Lists, per office directory the briefcase holds: copies that differ from their office\n"
        "files (which side is newer), and what a sync would find, as its dry run finds it by\n"
        "listing both sides and reading the sync record: office files without a copy\n"
        "(\"missing\") and office folders without one (\"new dir\"), copies whose office file\n"
        "was deleted (\"gone\"), copies made in the briefcase (\"created\": sync creates them\n"
        "in the office), copies deleted in the briefcase (\"deleted\"), and the conflicts,\n"
        "among them an edit on one side against a deletion on the other. Hidden entries are\n"
        "left out of every comparison; their number is shown and --all lists them.\n"
        "Entries whose names hold '\\' or ':' cannot be named by a DOS path and so have no copy;\n"
        "they are always listed (\"no name\") and count as differences.\n"
        "With --checksum, the sync record is compared by contents, not by date and size:\n"
        "an edit on both sides that kept its date and size is then a conflict.\n"
        "In JSON, a name that is not valid UTF-8 has U+FFFD for each bad byte and its exact\n"
        "bytes in hexadecimal beside it (name_hex); a conflict's deleted side is null.\n"
        "Exit status, as diff's: 0 in sync, 1 differences found, 2 trouble (a bad argument, a\n"
        "missing or unreadable root, a folder that could not be read, or a sync record that\n"
        "could not be read).");
    return [root, json, all, checksum, progress, quiet] {
        return Run(*root, *json, *all, *checksum, tools::ChooseProgressStyle(*quiet, *progress));
    };
}

const briefcase_cli::CommandRegistration registered{
    "status",
    "List briefcase copies that differ from their office files, and what a sync would find", Setup};

}  // namespace
