// briefcase delete FILE: deletes a file that can be opened for reading.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <memory>
#include <string>

#include "cli_support.h"
#include "dos_argument.h"
#include "kwdll.h"
#include "platform/attributes.h"
#include "platform/directory.h"

namespace {

// The library reports nothing: look at the file before and after.
bool IsFile(const std::string& path) {
    // A failed attribute read counts as not a file, and so does a directory: both are then
    // reported as no such file.
    uint8_t attributes = 0;
    return platform::GetAttributes(path, attributes) == platform::DosError::kNone &&
           (attributes & platform::kAttrDirectory) == 0;
}

tools::ExitCode Run(const std::string& argument) {
    const std::optional<std::string> path = briefcase_cli::DosPathArgument(argument);
    if (!path) return tools::ExitCode::kTrouble;
    // Checked before the call so that a path that was never a file is told apart from one the
    // library would not delete.
    if (!IsFile(*path)) {
        std::fprintf(stderr, "briefcase: %s: no such file\n", path->c_str());
        return tools::ExitCode::kFailure;
    }
    // Its result is not used; the check that follows decides the outcome.
    KWDELETEFILE(path->c_str());
    // A path that is still a file afterwards was not deleted. One that is gone, or has turned into
    // something else, counts as deleted.
    if (IsFile(*path)) {
        std::fprintf(stderr, "briefcase: %s was not deleted (read-only or unreadable)\n",
                     path->c_str());
        return tools::ExitCode::kFailure;
    }
    std::printf("deleted %s\n", path->c_str());
    return tools::ExitCode::kSuccess;
}

briefcase_cli::Runner Setup(CLI::App& command) {
    auto path = std::make_shared<std::string>();
    command.add_option("FILE", *path, "File to delete (DOS or host path)")->required();
    return [path] { return Run(*path); };
}

const briefcase_cli::CommandRegistration registered{
    "delete", "Delete a file (only one that can be opened for reading)", Setup};

}  // namespace
