// briefcase cleanup ROOT: removes the briefcase's empty directories.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <memory>
#include <string>

#include "cli_support.h"
#include "dos_argument.h"
#include "kwdll.h"

namespace {

// Exit 2 comes only from a root that is missing or unreadable; once the export has run, any
// nonzero status it returns is reported as the current directory not being restored and gives exit
// 1, after the status itself is printed.
tools::ExitCode Run(const std::string& argument) {
    std::optional<std::string> root =
        briefcase_cli::RootArgument(argument, briefcase_cli::RootNeed::kReadable);
    if (!root) return tools::ExitCode::kTrouble;
    const uint16_t status = KWCLEANUPBRIEFCASE(root->data());
    briefcase_cli::PrintStatus(kwdll::Status{status});
    if (status != 0) {
        std::fprintf(stderr, "briefcase: the current directory could not be restored\n");
        return tools::ExitCode::kFailure;
    }
    return tools::ExitCode::kSuccess;
}

briefcase_cli::Runner Setup(CLI::App& command) {
    // The string lives in a shared pointer so that the runner returned below still owns it after
    // Setup returns; CLI11 fills it while parsing, before the runner is called.
    auto root = std::make_shared<std::string>();
    command.add_option("ROOT", *root, "Briefcase root directory (DOS or host path)")->required();
    command.footer(
        "Exit status: 0 done, 1 when the current directory could not be restored, 2 when the\n"
        "root is missing or unreadable.");
    return [root] { return Run(*root); };
}

const briefcase_cli::CommandRegistration registered{
    "cleanup", "Remove every directory below the briefcase root that holds no file", Setup};

}  // namespace
