// arcv's subcommands. Each registers itself on the application and leaves its
// exit code in the shared slot when it runs.
#pragma once

#include <CLI/CLI.hpp>

namespace arcv {

// Exit codes: 0 success, 1 the archive or file operation failed, 2 bad usage.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

void AddPackCommand(CLI::App& app, int& exitCode);
void AddListCommand(CLI::App& app, int& exitCode);
void AddExtractCommands(CLI::App& app, int& exitCode);  // extract and test

}  // namespace arcv
