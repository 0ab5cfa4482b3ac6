// briefcase return ROOT FILE...: carries briefcase copies back to the office.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "briefcase/common/briefcase_handle.h"
#include "briefcase/exports/export_frame.h"
#include "briefcase/transfer/file_transfer.h"
#include "cli_support.h"
#include "dos_argument.h"
#include "failure_text.h"
#include "file_progress.h"
#include "journal_watch.h"
#include "kwdll.h"
#include "other_names.h"
#include "platform/drives.h"
#include "record_guard.h"
#include "transfer_report.h"

namespace {

struct Options {
    std::string root;
    std::vector<std::string> files;
    bool force = false;
};

tools::ExitCode Run(const Options& options) {
    const std::optional<std::string> root =
        briefcase_cli::RootArgument(options.root, briefcase_cli::RootNeed::kShape);
    if (!root) return tools::ExitCode::kTrouble;
    const auto files = briefcase_cli::FullDosPaths(options.files);
    if (!files) return tools::ExitCode::kTrouble;
    // The office path is read from the briefcase path itself: a file outside
    // the briefcase would be "returned" to a made-up place.
    for (const std::string& file : *files) {
        if (!briefcase_cli::LiesBelowRoot(file, *root)) {
            std::fprintf(stderr, "briefcase: %s is not inside the briefcase %s\n", file.c_str(),
                         root->c_str());
            return tools::ExitCode::kTrouble;
        }
    }

    const char* exportName = options.force ? "KWRETURNFILETRUE" : "KWRETURNFILE";
    briefcase_cli::RecordGuard record = briefcase_cli::RecordGuard::ForReturn(*root);
    if (!record.Ready()) return tools::ExitCode::kTrouble;
    briefcase_cli::FileProgress progress{"copying", "verifying"};
    briefcase_cli::JournalWatch journal(record);
    tools::ExitCode exitCode = tools::ExitCode::kSuccess;
    // One folder's lookups serve all of its files, not one call each.
    const platform::DriveHandleHold hold;
    for (const std::string& file : *files) {
        if (!options.force) {
            if (const auto conflict = record.ReturnConflict(file)) {
                std::printf("%s: conflict: %s; not returned (--force returns it)\n", file.c_str(),
                            conflict->c_str());
                exitCode = tools::ExitCode::kFailure;
                continue;
            }
        }
        // Named before the return takes the copy away: after it, the copy's
        // path could find a case variant of it.
        const std::string office = record.OfficeOf(file);
        // The return renames a new file over the office file: other names
        // of the old one (hard links) keep its bytes, which is said.
        const briefcase_cli::NamesBeforeWrite officeNames(office);
        // The export's own operation, so that a failure comes with its cause;
        // its value and last status are the export's.
        const kwdll::Briefcase handle(*root);
        const kwdll::Outcome outcome =
            kwdll::ReturnFile(handle, file, options.force ? kwdll::kForced : kwdll::kUnforced);
        const kwdll::Status status = outcome.status;
        const uint16_t value = kwdll::StoreAndMap(status, kwdll::ResultTable::kReturn);
        progress.EndFile();
        const bool failed = value != KWDLL_RETURN_DONE;
        std::string reason;
        if (failed) {
            reason = briefcase_cli::ReturnFailureReason(outcome);
            exitCode = tools::ExitCode::kFailure;
        } else {
            record.Returned(office);
        }
        briefcase_cli::PrintOutcome(file, status, exportName, value, failed, reason);
        if (!failed) officeNames.WarnIfReplaced("return");
    }
    if (!record.Finish()) exitCode = tools::ExitCode::kFailure;
    return exitCode;
}

briefcase_cli::Runner Setup(CLI::App& command) {
    auto options = std::make_shared<Options>();
    command.add_option("ROOT", options->root, "Briefcase root: A:\\BRIEFCAS, or a host folder")
        ->required();
    command
        .add_option("FILE", options->files,
                    "Briefcase copies, e.g. A:\\BRIEFCAS\\C\\WORK\\REPORT.DOC (DOS or host paths)")
        ->required();
    command.add_flag("--force", options->force,
                     "Return even when the office file is newer, different or missing, or was "
                     "edited since the last sync (that edit is lost)");
    command.footer(
        "The office path comes from the copy's place in the briefcase: ROOT\\C\\WORK\\REPORT.DOC\n"
        "goes back to C:\\WORK\\REPORT.DOC. A copy that is newer than the office file (or any\n"
        "copy, with --force) replaces it; the briefcase copy is deleted only after the office\n"
        "file verified byte for byte, or when both are already identical. An office file edited\n"
        "since the last sync, or one that differs with no entry in the sync record to tell, is\n"
        "a conflict: not overwritten unless --force. An existing office file keeps its\n"
        "permission bits; it is replaced by a new file, so its other hard links keep the old\n"
        "bytes (said on standard error). A host folder as ROOT gets a drive letter for its\n"
        "parent folder, and a DOS ROOT must be a folder in a drive's root (see\n"
        "'briefcase add --help'). Exit status: 0 when every file was returned, 1 when any was\n"
        "not, 2 for bad arguments or an unusable sync record. A file that was not returned is\n"
        "reported on standard error with the reason the system gave.");
    return [options] { return Run(*options); };
}

const briefcase_cli::CommandRegistration registered{
    "return", "Return briefcase copies to the office (copy back, verify, delete the copy)", Setup};

}  // namespace
