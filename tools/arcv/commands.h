// arcv's subcommands. Each registers itself on the application and leaves its
// exit code in the shared slot when it runs.
#pragma once

#include <CLI/CLI.hpp>

#include "tools/exit_code.h"

namespace arcv {

void AddPackCommand(CLI::App& app, tools::ExitCode& exitCode);
void AddListCommand(CLI::App& app, tools::ExitCode& exitCode);
void AddExtractCommands(CLI::App& app, tools::ExitCode& exitCode);  // extract and test

}  // namespace arcv
