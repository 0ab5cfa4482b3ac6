// briefcase compare ROOT OFFICE BRIEFCASE: how a file and its copy relate.
#include <CLI/CLI.hpp>
#include <memory>
#include <string>

#include "briefcase/common/briefcase_handle.h"
#include "briefcase/common/status_codes.h"
#include "briefcase/exports/export_frame.h"
#include "briefcase/transfer/file_transfer.h"
#include "cli_support.h"
#include "dos_argument.h"
#include "failure_text.h"
#include "file_progress.h"
#include "platform/cause.h"
#include "transfer_report.h"

namespace {

struct Options {
    std::string root;
    std::string office;
    std::string briefcase;
};

// The root only has to have the right shape, not be readable, and each file path must become a
// full DOS path; any of the three failing gives exit 2 before the export is touched.
tools::ExitCode Run(const Options& options) {
    const std::optional<std::string> root =
        briefcase_cli::RootArgument(options.root, briefcase_cli::RootNeed::kShape);
    if (!root) return tools::ExitCode::kTrouble;
    const std::optional<std::string> office = briefcase_cli::FullDosPath(options.office);
    if (!office) return tools::ExitCode::kTrouble;
    const std::optional<std::string> copy = briefcase_cli::FullDosPath(options.briefcase);
    if (!copy) return tools::ExitCode::kTrouble;

    // Set inside the block below, so it starts at zero in case the block is left early.
    uint16_t value = 0;
    kwdll::Outcome outcome;
    {
        // The export's own operation, so that a file that cannot be opened
        // comes with its cause; its value and last status are the export's.
        briefcase_cli::FileProgress progress{"comparing"};
        // The progress line, the export scope and the handle are made in this order and destroyed
        // in reverse at the closing brace, so all three are gone before the outcome is printed.
        const kwdll::ExportScope scope;
        const kwdll::Briefcase handle(*root);
        outcome = kwdll::CompareFiles(handle, *office, *copy);
        value = kwdll::StoreAndMap(outcome.status, kwdll::ResultTable::kCompare);
    }
    const kwdll::Status status = outcome.status;
    // As cmp: 0 identical, 1 different, 2 trouble (on standard error, with why).
    const bool trouble =
        status == kwdll::Status::kFirstUnopenable || status == kwdll::Status::kSecondUnopenable;
    const std::string reason = trouble ? platform::CauseText(outcome.cause) : std::string();
    briefcase_cli::PrintOutcome(*office + " and " + *copy, status, "KWCOMPAREFILES", value, trouble,
                                reason);
    // Identical is the only status that gives exit 0.
    if (status == kwdll::Status::kIdentical) return tools::ExitCode::kSuccess;
    return trouble ? tools::ExitCode::kTrouble : tools::ExitCode::kFailure;
}

briefcase_cli::Runner Setup(CLI::App& command) {
    auto options = std::make_shared<Options>();
    command.add_option("ROOT", options->root, "Briefcase root: A:\\BRIEFCAS, or a host folder")
        ->required();
    command.add_option("OFFICE", options->office, "The office file (DOS or host path)")->required();
    command.add_option("BRIEFCASE", options->briefcase, "Its briefcase copy (DOS or host path)")
        ->required();
    command.footer(
        "Compares by date, then time (two-second steps), then size, then contents. Exit\n"
        "status: 0 identical, 1 newer, older or different, 2 when a file cannot be opened or\n"
        "the arguments are bad.");
    return [options] { return Run(*options); };
}

const briefcase_cli::CommandRegistration registered{
    "compare", "Compare an office file with its briefcase copy", Setup};

}  // namespace
