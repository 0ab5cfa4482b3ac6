// briefcase version: the library's version number.
#include <CLI/CLI.hpp>
#include <cstdio>

#include "cli_support.h"
#include "kwdll.h"

namespace {

// The command reads no options, so Setup ignores the app and returns only the runner that prints
// the version.
briefcase_cli::Runner Setup(CLI::App& /*command*/) {
    return [] {
        std::printf("KWDLL version %u\n", static_cast<unsigned>(KWDLLVERSION()));
        return tools::ExitCode::kSuccess;
    };
}

// A static object in the anonymous namespace, built at load with the command's name, help text and
// Setup.
const briefcase_cli::CommandRegistration registered{"version", "Print the library's version",
                                                    Setup};

}  // namespace
