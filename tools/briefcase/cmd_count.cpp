// briefcase count ROOT: the number of files the briefcase holds.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <memory>
#include <string>

#include "cli_support.h"
#include "dos_argument.h"
#include "kwdll.h"
#include "skipped_directories.h"

namespace {

tools::ExitCode Run(const std::string& argument) {
    std::optional<std::string> root =
        briefcase_cli::RootArgument(argument, briefcase_cli::RootNeed::kReadable);
    if (!root) return tools::ExitCode::kTrouble;
    // Made before the count so that it gathers every directory the library's walk could not read;
    // Report names them and returns how many there were.
    const briefcase_cli::SkippedDirectories skipped;
    const uint32_t count = KWFILESINBRIEFCASE(root->data());
    // Cast so that the value matches %lu whatever type uint32_t is.
    std::printf("%lu files\n", static_cast<unsigned long>(count));
    // Flushed so that the count is written before Report prints the skipped directories to
    // standard error.
    std::fflush(stdout);
    // A directory that could not be read makes the count a lower bound.
    return skipped.Report() == 0 ? tools::ExitCode::kSuccess : tools::ExitCode::kFailure;
}

briefcase_cli::Runner Setup(CLI::App& command) {
    auto root = std::make_shared<std::string>();
    command.add_option("ROOT", *root, "Briefcase root directory (DOS or host path)")->required();
    command.footer(
        "Exit status: 0 counted, 1 when a directory could not be read (named on standard\n"
        "error; the count leaves it out), 2 when the root is missing or unreadable.");
    return [root] { return Run(*root); };
}

const briefcase_cli::CommandRegistration registered{
    "count", "Count the files the briefcase holds (hidden and system files are not counted)",
    Setup};

}  // namespace
