// briefcase rmdir PATH: removes one empty directory.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <memory>
#include <string>

#include "cli_support.h"
#include "dos_argument.h"
#include "kwdll.h"

namespace {

tools::ExitCode Run(const std::string& argument) {
    const std::optional<std::string> path = briefcase_cli::DosPathArgument(argument);
    if (!path) return tools::ExitCode::kTrouble;
    // Zero is the only success. The status is printed either way, and any other value gives exit 1
    // with the message below.
    const uint16_t status = KWREMOVEDIRECTORY(path->c_str());
    briefcase_cli::PrintStatus(kwdll::Status{status});
    if (status != 0) {
        std::fprintf(stderr,
                     "briefcase: %s was not removed (missing, not a directory, or not empty)\n",
                     path->c_str());
        return tools::ExitCode::kFailure;
    }
    return tools::ExitCode::kSuccess;
}

briefcase_cli::Runner Setup(CLI::App& command) {
    // Kept in a shared pointer so that the runner below still owns the string after Setup returns.
    auto path = std::make_shared<std::string>();
    command.add_option("PATH", *path, "Empty directory to remove (DOS or host path)")->required();
    return [path] { return Run(*path); };
}

const briefcase_cli::CommandRegistration registered{"rmdir", "Remove an empty directory", Setup};

}  // namespace
