// briefcase inuse ROOT [--mark | --clear]: tests, sets or clears the in-use
// marker (INUSE.FLG) of a briefcase.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <memory>
#include <string>

#include "briefcase/common/briefcase_handle.h"
#include "briefcase/common/library_state.h"
#include "briefcase/drives/drive_mapping.h"
#include "briefcase/tree/host_lists.h"
#include "cli_support.h"
#include "dos_argument.h"

namespace {

// Setup makes the two flags exclude each other, so at most one of mark and clear is true; with
// neither, Run only reports.
struct Options {
    std::string root;
    bool mark = false;
    bool clear = false;
};

// Joins the entry names with single spaces and no space at either end: entries C and D give "C D",
// and no entries give an empty string.
std::string LettersOf(const kwdll::Briefcase& briefcase) {
    std::string letters;
    for (const kwdll::DriveLetterEntry& entry : kwdll::InUseLetters(briefcase)) {
        letters += letters.empty() ? "" : " ";
        letters += entry.name;
    }
    return letters;
}

tools::ExitCode Run(const Options& options) {
    const std::optional<std::string> root =
        briefcase_cli::RootArgument(options.root, briefcase_cli::RootNeed::kReadable);
    if (!root) return tools::ExitCode::kTrouble;
    const kwdll::Briefcase briefcase(*root);
    // The marker's full path is only used in the error messages below.
    const std::string marker = std::string(briefcase.Root()) + "\\" + kwdll::kInUseMarkerName;

    // After marking, the state is tested again, so a marker that still cannot be seen gives exit
    // 1, whether or not the mark call was made.
    if (options.mark) {
        // Marking empties the marker; one that is there already keeps the
        // letters it lists.
        if (kwdll::IsInUse(briefcase) == 0) kwdll::MarkInUse(briefcase);
        if (kwdll::IsInUse(briefcase) == 0) {
            std::fprintf(stderr, "briefcase: %s could not be created\n", marker.c_str());
            return tools::ExitCode::kFailure;
        }
        std::printf("%s is in use\n", briefcase.Root());
        return tools::ExitCode::kSuccess;
    }
    if (options.clear) {
        // Both the library's last status and the marker must show success; either one failing
        // gives exit 1.
        kwdll::ClearInUse(briefcase);
        if (kwdll::LastStatus() != kwdll::Status::kSuccess || kwdll::IsInUse(briefcase) != 0) {
            std::fprintf(stderr, "briefcase: %s could not be removed\n", marker.c_str());
            return tools::ExitCode::kFailure;
        }
        std::printf("%s is not in use\n", briefcase.Root());
        return tools::ExitCode::kSuccess;
    }
    // With no flag the state is printed and the exit status is always 0; the letters are only
    // listed when the marker names some.
    if (kwdll::IsInUse(briefcase) == 0) {
        std::printf("%s is not in use\n", briefcase.Root());
    } else {
        const std::string letters = LettersOf(briefcase);
        std::printf("%s is in use%s%s\n", briefcase.Root(),
                    letters.empty() ? "" : "; drive letters in its marker: ", letters.c_str());
    }
    return tools::ExitCode::kSuccess;
}

briefcase_cli::Runner Setup(CLI::App& command) {
    auto options = std::make_shared<Options>();
    command.add_option("ROOT", options->root, "Briefcase root directory (DOS or host path)")
        ->required();
    CLI::Option* mark =
        command.add_flag("--mark", options->mark, "Mark the briefcase in use (creates INUSE.FLG)");
    CLI::Option* clear =
        command.add_flag("--clear", options->clear, "Clear the mark (removes INUSE.FLG)");
    // CLI11 rejects a command line that gives both --mark and --clear, so Run never sees the two
    // together.
    mark->excludes(clear);
    return [options] { return Run(*options); };
}

const briefcase_cli::CommandRegistration registered{
    "inuse", "Test whether a briefcase is in use; --mark or --clear its in-use marker", Setup};

}  // namespace
