// Runs a program through the shell, as a user would, and keeps what it printed.
#pragma once

#include <string>

namespace kwtest {

struct CommandOutcome {
    int exitCode = -1;  // -1 when the program did not exit normally
    std::string output;
};

// Runs COMMAND with /bin/sh and collects its standard output (add "2>&1" to the
// command to include standard error).
CommandOutcome RunCommand(const std::string& command);

}  // namespace kwtest
