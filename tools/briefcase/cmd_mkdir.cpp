// briefcase mkdir PATH: creates PATH and every missing directory above it.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <memory>
#include <string>

#include "cli_support.h"
#include "kwdll.h"
#include "platform/attributes.h"
#include "platform/directory.h"

namespace {

int Run(const std::string& argument) {
    std::optional<std::string> path = briefcase_cli::DosPathArgument(argument);
    if (!path) return briefcase_cli::kExitUsage;
    // The library creates the directory that would hold a named file; a
    // trailing backslash makes PATH itself that directory.
    if (!path->ends_with('\\') && !path->ends_with('/')) *path += '\\';
    const uint16_t status = KWCREATEDIRECTORY(path->c_str());
    briefcase_cli::PrintStatus(status);
    if (status != 0) return briefcase_cli::kExitFailure;
    // The library does not report a directory it could not create: look.
    uint8_t attributes = 0;
    const std::string created = path->size() > 3 ? path->substr(0, path->size() - 1) : *path;
    if (platform::GetAttributes(created, attributes) != 0 ||
        (attributes & platform::kAttrDirectory) == 0) {
        std::fprintf(stderr, "briefcase: %s could not be created\n", created.c_str());
        return briefcase_cli::kExitFailure;
    }
    return briefcase_cli::kExitSuccess;
}

briefcase_cli::Runner Setup(CLI::App& command) {
    auto path = std::make_shared<std::string>();
    command.add_option("PATH", *path, "Directory to create (DOS or host path)")->required();
    return [path] { return Run(*path); };
}

const briefcase_cli::CommandRegistration registered{
    "mkdir", "Create a directory and every missing directory above it", Setup};

}  // namespace
