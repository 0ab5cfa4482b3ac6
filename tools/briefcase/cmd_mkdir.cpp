// briefcase mkdir PATH: creates PATH and every missing directory above it.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <memory>
#include <string>

#include "cli_support.h"
#include "dos_argument.h"
#include "kwdll.h"

namespace {

tools::ExitCode Run(const std::string& argument) {
    std::optional<std::string> path = briefcase_cli::DosPathArgument(argument);
    if (!path) return tools::ExitCode::kTrouble;
    // The library creates the directory that would hold a named file; a
    // trailing backslash makes PATH itself that directory.
    if (!path->ends_with('\\') && !path->ends_with('/')) *path += '\\';
    // 0 means the directory exists now; anything else is the DOS error of the
    // piece that could not be made.
    const uint16_t error = KWCREATEDIRECTORY(path->c_str());
    if (error != 0) {
        const std::string wanted = path->size() > 3 ? path->substr(0, path->size() - 1) : *path;
        std::fprintf(stderr, "briefcase: %s could not be created (DOS error %u)\n", wanted.c_str(),
                     static_cast<unsigned>(error));
        return tools::ExitCode::kFailure;
    }
    briefcase_cli::PrintStatus(kwdll::Status::kSuccess);
    return tools::ExitCode::kSuccess;
}

briefcase_cli::Runner Setup(CLI::App& command) {
    auto path = std::make_shared<std::string>();
    command.add_option("PATH", *path, "Directory to create (DOS or host path)")->required();
    return [path] { return Run(*path); };
}

const briefcase_cli::CommandRegistration registered{
    "mkdir", "Create a directory and every missing directory above it", Setup};

}  // namespace
