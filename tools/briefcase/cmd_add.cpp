// briefcase add ROOT FILE...: puts office files into the briefcase.
#include <CLI/CLI.hpp>
#include <memory>
#include <string>
#include <vector>

#include "briefcase/common/briefcase_handle.h"
#include "briefcase/common/status_codes.h"
#include "briefcase/exports/export_frame.h"
#include "briefcase/transfer/file_transfer.h"
#include "cli_support.h"
#include "copy_recording.h"
#include "dos_argument.h"
#include "failure_text.h"
#include "file_progress.h"
#include "journal_watch.h"
#include "kwdll.h"
#include "platform/drives.h"
#include "record_guard.h"
#include "transfer_report.h"

namespace {

// Filled in by CLI11 while the command line is parsed; Setup shares it with the runner through a
// shared_ptr.
struct Options {
    std::string root;
    std::vector<std::string> files;
    bool force = false;
    bool discardCopyEdits = false;
};

// Checks ROOT and every FILE first, returning kTrouble before anything is copied. Then each file
// is added on its own, and a failed file sets kFailure without stopping the rest.
tools::ExitCode Run(const Options& options) {
    const std::optional<std::string> root =
        briefcase_cli::RootArgument(options.root, briefcase_cli::RootNeed::kShape);
    if (!root) return tools::ExitCode::kTrouble;
    const auto files = briefcase_cli::FullDosPaths(options.files);
    if (!files) return tools::ExitCode::kTrouble;

    // The name printed with each outcome shows which export the add stands for: forced or not.
    const char* exportName = options.force ? "KWADDFILETRUE" : "KWADDFILE";
    briefcase_cli::RecordGuard record = briefcase_cli::RecordGuard::ForAdd(*root);
    // A sync record that cannot be used stops the command before any copy, with exit status 2.
    if (!record.Ready()) return tools::ExitCode::kTrouble;
    briefcase_cli::FileProgress progress{"copying", "verifying"};
    briefcase_cli::JournalWatch journal(record);
    // Installed last, so that it hears of each copy first.
    briefcase_cli::CopyFactsCatcher copies;
    tools::ExitCode exitCode = tools::ExitCode::kSuccess;
    // One folder's lookups serve all of its files, not one call each.
    const platform::DriveHandleHold hold;
    for (const std::string& file : *files) {
        if (options.force && !options.discardCopyEdits) {
            // A forced add would overwrite a copy edited since the last sync, so such a file is
            // skipped and counted as failed, with the conflict's reason printed.
            if (const auto conflict = record.AddConflict(file)) {
                std::printf("%s: conflict: %s; not replaced (--discard-copy-edits replaces it)\n",
                            file.c_str(), conflict->c_str());
                exitCode = tools::ExitCode::kFailure;
                continue;
            }
        }
        // The export's own operation, so that a failure comes with its cause;
        // its value and last status are the export's.
        const kwdll::Briefcase handle(*root);
        const kwdll::Outcome outcome =
            kwdll::AddFile(handle, file, options.force ? kwdll::kForced : kwdll::kUnforced);
        const kwdll::Status status = outcome.status;
        // Maps the status to the value the export would return through the add table and stores it
        // as the library's last status.
        const uint16_t value = kwdll::StoreAndMap(status, kwdll::ResultTable::kAdd);
        progress.EndFile();
        // A copy that is already identical is in the briefcase as asked.
        const bool failed = value != KWDLL_ADD_DONE && status != kwdll::Status::kIdentical;
        std::string reason;
        if (failed) {
            reason = briefcase_cli::AddFailureReason(outcome);
            exitCode = tools::ExitCode::kFailure;
        } else {
            // Only successful adds are recorded for sync, together with the copy facts caught for
            // this file.
            record.Added(file, false, copies.Take(file));
        }
        briefcase_cli::PrintOutcome(file, status, exportName, value, failed, reason);
    }
    // A record that cannot be written makes the exit status 1 even when every file was added.
    if (!record.Finish()) exitCode = tools::ExitCode::kFailure;
    return exitCode;
}

briefcase_cli::Runner Setup(CLI::App& command) {
    auto options = std::make_shared<Options>();
    command.add_option("ROOT", options->root, "Briefcase root: A:\\BRIEFCAS, or a host folder")
        ->required();
    command.add_option("FILE", options->files, "Office files (DOS or host paths)")->required();
    CLI::Option* force =
        command.add_flag("--force", options->force,
                         "Replace an existing briefcase copy even when it is newer or identical "
                         "(not one edited since the last sync: see --discard-copy-edits)");
    command
        .add_flag("--discard-copy-edits", options->discardCopyEdits,
                  "With --force: replace the copy even when it was edited in the briefcase "
                  "since the last sync (that edit is lost)")
        ->needs(force);
    command.footer(
        "Each copy goes to ROOT\\<drive letter>\\<office directory>\\<name>, carries the office\n"
        "file's date and time, and is verified byte for byte. Without --force an existing copy\n"
        "is only compared, never replaced. --force replaces it, unless the copy was edited\n"
        "since the last sync, or differs with no entry in the sync record to tell (a conflict;\n"
        "return it or use sync). Every copy made is recorded for sync in ROOT. A host folder as\n"
        "ROOT (/media/usb/BRIEFCAS) gets a drive letter for its parent folder: the drive mapped\n"
        "there, else the first free letter from A. Exit status: 0 when every file is in the\n"
        "briefcase (copied, or already identical), 1 when any file was not added, 2 for bad\n"
        "arguments or a sync record that cannot be used. A file that was not added is reported\n"
        "on standard error with the reason the system gave.");
    // The lambda holds the shared_ptr, so the parsed options outlive Setup until the runner is
    // called.
    return [options] { return Run(*options); };
}

// Built at static initialization, which puts "add" in the registry before main reads it.
const briefcase_cli::CommandRegistration registered{
    "add", "Add office files to the briefcase (copy, stamp, verify)", Setup};

}  // namespace
