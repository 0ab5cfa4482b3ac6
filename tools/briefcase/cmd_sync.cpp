// briefcase sync ROOT: brings the briefcase and the office into step, file by
// file, by the sync record: what changed on one side only goes to the other;
// what changed on both is a conflict and nothing of it is written.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <memory>
#include <string>

#include "briefcase/library_state.h"
#include "briefcase/status_codes.h"
#include "briefcase/sync/sync_record.h"
#include "cli_support.h"
#include "copy_recording.h"
#include "existing_root.h"
#include "failure_reason.h"
#include "kwdll.h"
#include "platform/drives.h"
#include "sync_plan.h"

namespace {

using briefcase_cli::SyncAction;
using briefcase_cli::SyncItem;

struct Options {
    std::string root;
    bool dryRun = false;
    bool returnOnly = false;
    std::string prefer;  // "", "office" or "briefcase"
    bool addNew = false;
    bool verbose = false;
    bool quiet = false;
};

struct Tally {
    size_t refreshed = 0, returned = 0, added = 0, recorded = 0, conflicts = 0, newFiles = 0,
           gone = 0, failed = 0, unchanged = 0;
};

const char* StatusWords(kwdll::Status status) {
    const char* text = kwdll::StatusText(status);
    return text != nullptr && *text != '\0' ? text : "the file cannot be read";
}

class Sync {
  public:
    Sync(const Options& options, std::string root, briefcase_cli::SyncRecord& record)
        : options_(options), root_(std::move(root)), record_(record) {}

    void Run(SyncItem& item) {
        switch (item.action) {
            case SyncAction::kUnchanged:
                ++tally_.unchanged;
                if (options_.verbose) Line("same", item, item.reason);
                return;
            case SyncAction::kRecordOnly:
                ++tally_.unchanged;
                if (options_.verbose) Line("same", item, item.reason);
                if (!options_.dryRun) {
                    Record(item.officePath, {item.officePath, *item.copy, *item.hash});
                }
                return;
            case SyncAction::kRefresh:
                Refresh(item, item.reason);
                return;
            case SyncAction::kReturn:
                Return(item, item.reason);
                return;
            case SyncAction::kConflict:
                Conflict(item);
                return;
            case SyncAction::kOfficeGone:
                ++tally_.gone;
                if (!options_.quiet) Line("gone", item, item.reason);
                return;
            case SyncAction::kNew:
                if (options_.addNew) {
                    Add(item);
                } else {
                    ++tally_.newFiles;
                    if (!options_.quiet) Line("new", item, item.reason);
                }
                return;
        }
    }

    const Tally& tally() const { return tally_; }

  private:
    void Line(const char* verb, const SyncItem& item, const std::string& reason) {
        std::printf("%-9s %s  (%s)\n", verb, item.officePath.c_str(), reason.c_str());
        std::fflush(stdout);
    }

    void Failed(const SyncItem& item, const char* what, kwdll::Status status) {
        ++tally_.failed;
        std::fflush(stdout);
        std::fprintf(stderr, "briefcase: sync: %s: %s: %s (status %u)\n", item.officePath.c_str(),
                     what, StatusWords(status), static_cast<unsigned>(kwdll::StatusCode(status)));
    }

    void Record(const std::string& officePath, const briefcase_cli::RecordedCopy& copy) {
        std::string error;
        if (!record_.Put(copy, &error)) RecordFailed(officePath, error);
    }

    void RecordCopy(const SyncItem& item) {
        std::string error;
        if (!briefcase_cli::RecordCopy(record_, item.officePath, item.briefcasePath, &error)) {
            RecordFailed(item.officePath, error);
        }
    }

    void RecordFailed(const std::string& officePath, const std::string& error) {
        ++tally_.failed;
        std::fprintf(stderr, "briefcase: sync: %s: not recorded: %s\n", officePath.c_str(),
                     error.c_str());
    }

    // Forced add: the copy becomes the office file's again.
    void Refresh(const SyncItem& item, const std::string& reason) {
        if (!options_.dryRun) {
            std::string root = root_;
            const uint16_t value = KWADDFILETRUE(root.data(), item.officePath.c_str());
            if (value != KWDLL_ADD_DONE) {
                // Copies are atomic: the old copy is still whole, and the
                // next sync offers the refresh again.
                Failed(item, "not refreshed", kwdll::LastStatus());
                return;
            }
            RecordCopy(item);
        }
        ++tally_.refreshed;
        if (!options_.quiet) Line("refresh", item, reason);
    }

    // Forced return, then the file goes into the briefcase again so that the
    // stick keeps it (unless --return-only).
    void Return(const SyncItem& item, const std::string& reason) {
        const std::string kept =
            reason + (options_.returnOnly ? "; copy removed from the briefcase" : "");
        if (!options_.dryRun) {
            std::string root = root_;
            const uint16_t value = KWRETURNFILETRUE(root.data(), item.briefcasePath.c_str());
            if (value != KWDLL_RETURN_DONE) {
                Failed(item, "not returned", kwdll::LastStatus());
                return;
            }
            if (options_.returnOnly) {
                std::string error;
                if (!record_.Remove(item.officePath, &error)) RecordFailed(item.officePath, error);
            } else {
                root = root_;
                if (KWADDFILE(root.data(), item.officePath.c_str()) != KWDLL_ADD_DONE) {
                    Failed(item, "returned, but not put in the briefcase again",
                           kwdll::LastStatus());
                    return;
                }
                RecordCopy(item);
            }
        }
        ++tally_.returned;
        if (!options_.quiet) Line("return", item, kept);
    }

    void Add(const SyncItem& item) {
        if (!options_.dryRun) {
            std::string root = root_;
            if (KWADDFILE(root.data(), item.officePath.c_str()) != KWDLL_ADD_DONE) {
                Failed(item, "not added", kwdll::LastStatus());
                return;
            }
            RecordCopy(item);
        }
        ++tally_.added;
        if (!options_.quiet) Line("add", item, "new in the office");
    }

    void Conflict(const SyncItem& item) {
        const std::string sides = "office " + briefcase_cli::StampText(*item.office) +
                                  "; briefcase " + briefcase_cli::StampText(*item.copy);
        if (options_.prefer == "office") {
            Refresh(item, std::string(item.reason) + ", settled for the office: " + sides);
        } else if (options_.prefer == "briefcase") {
            Return(item, std::string(item.reason) + ", settled for the briefcase: " + sides);
        } else {
            ++tally_.conflicts;
            Line("conflict", item, std::string(item.reason) + ": " + sides);
        }
    }

    const Options& options_;
    std::string root_;
    briefcase_cli::SyncRecord& record_;
    Tally tally_;
};

// ", 2 with no DOS name" when the plan met such entries; nothing otherwise.
std::string UnnamableCount(const briefcase_cli::SyncPlan& plan) {
    if (plan.unnamable.empty()) return {};
    return ", " + std::to_string(plan.unnamable.size()) + " with no DOS name";
}

tools::ExitCode Run(const Options& options) {
    const std::optional<std::vector<char>> rootText =
        briefcase_cli::ExistingRootArgument(options.root);
    if (!rootText) return tools::ExitCode::kTrouble;
    const std::optional<std::string> root = std::string(rootText->data());

    using Access = briefcase_cli::SyncRecord::Access;
    std::string error;
    const std::unique_ptr<briefcase_cli::SyncRecord> record = briefcase_cli::SyncRecord::Open(
        *root, options.dryRun ? Access::kRead : Access::kCreate, &error);
    if (!record) {
        std::fprintf(stderr, "briefcase: sync: %s\n", error.c_str());
        return tools::ExitCode::kFailure;
    }
    const bool hadRecord = options.dryRun ? record->Exists() : record->size() > 0;

    briefcase_cli::SyncPlan plan = briefcase_cli::PlanSync(*root, *record);
    if (plan.byDates > 0) {
        if (!hadRecord) {
            std::fprintf(stderr,
                         "briefcase: sync: %s has no sync record: deciding by dates, as the "
                         "library does%s\n",
                         root->c_str(), options.dryRun ? "" : " (the record starts now)");
        } else {
            std::fprintf(stderr, "briefcase: sync: %zu cop%s without a record: decided by dates\n",
                         plan.byDates, plan.byDates == 1 ? "y" : "ies");
        }
    }

    Sync sync(options, *root, *record);
    {
        // One folder's lookups serve all of its items, not one call each.
        const platform::DriveHandleHold hold;
        for (SyncItem& item : plan.items) sync.Run(item);
    }

    // Nothing syncs what no DOS path can name: said, so that it is not taken for synced.
    if (!options.quiet) {
        for (const auto& [folder, name] : plan.unnamable) {
            std::printf("%-9s %s\\%s  (%s)\n", "no name", folder.c_str(), name.c_str(),
                        briefcase_cli::UnnamableReason(name).c_str());
        }
    }

    tools::ExitCode exitCode = tools::ExitCode::kSuccess;
    if (!options.dryRun && !record->Commit(&error)) {
        std::fprintf(stderr, "briefcase: sync: %s\n", error.c_str());
        exitCode = tools::ExitCode::kFailure;
    }
    const Tally& tally = sync.tally();
    if (!options.quiet) {
        std::printf(
            "sync: %zu refreshed, %zu returned, %zu added, %zu conflicts, %zu new not added, "
            "%zu office files gone, %zu failed, %zu unchanged%s%s\n",
            tally.refreshed, tally.returned, tally.added, tally.conflicts, tally.newFiles,
            tally.gone, tally.failed, tally.unchanged, UnnamableCount(plan).c_str(),
            options.dryRun ? " (dry run: nothing was changed)" : "");
    }
    if (tally.conflicts > 0 || tally.failed > 0) exitCode = tools::ExitCode::kFailure;
    return exitCode;
}

briefcase_cli::Runner Setup(CLI::App& command) {
    auto options = std::make_shared<Options>();
    command.add_option("ROOT", options->root, "Briefcase root: A:\\BRIEFCAS, or a host folder")
        ->required();
    command.add_flag("-n,--dry-run", options->dryRun,
                     "Print what would be done, and change nothing (nor the record)");
    command.add_flag("--return-only", options->returnOnly,
                     "Take returned files out of the briefcase, as plain return does");
    command
        .add_option("--prefer", options->prefer,
                    "Settle conflicts: keep the office file's or the briefcase copy's edit "
                    "(the other edit is lost)")
        ->check(CLI::IsMember({"office", "briefcase"}));
    command.add_flag("--add-new", options->addNew,
                     "Add office files that are new in the directories the briefcase covers");
    auto* verbose =
        command.add_flag("-v,--verbose", options->verbose, "Also list the unchanged files");
    command.add_flag("-q,--quiet", options->quiet, "Print only conflicts and errors")
        ->excludes(verbose);
    command.footer(
        "For every copy, and every office file in a directory the briefcase holds copies from:\n"
        "  refresh   the office file changed since the copy was made: copied in again\n"
        "  return    the copy changed: brought back to the office, then put in the\n"
        "            briefcase again (--return-only leaves it out)\n"
        "  conflict  both changed: nothing is written; --prefer settles it\n"
        "  gone      the office file no longer exists: listed, the copy stays\n"
        "  new       an office file without a copy: listed; --add-new adds it\n"
        "The sync record (" +
        std::string(briefcase_cli::kSyncRecordName) +
        " in ROOT) says what each copy was when it was made;\n"
        "copies without one are decided by dates. Exit status: 0 when everything was done,\n"
        "1 when conflicts or failures remain, 2 for bad arguments.");
    return [options] { return Run(*options); };
}

const briefcase_cli::CommandRegistration registered{
    "sync", "Bring briefcase and office into step by the sync record (conflicts never written)",
    Setup};

}  // namespace
