// Runs a program through the shell, as a user would, and keeps what it printed.
#pragma once

#include <string>
#include <vector>

namespace kwtest {

struct CommandOutcome {
    int exitCode = -1;  // -1 when the program did not exit normally
    std::string output;
    int signal = 0;         // the signal that ended it, 0 when it exited
    bool timedOut = false;  // RunProgram killed it when its time was up
};

// Runs COMMAND with /bin/sh and collects its standard output (add "2>&1" to the
// command to include standard error).
CommandOutcome RunCommand(const std::string& command);

// Runs ARGV (argv[0] a path) directly, without a shell, with this process's
// environment plus ENVIRONMENT ("NAME=value", replacing a variable of the same
// name), collecting standard output and standard error together. When
// seconds > 0 and it has not ended by then, it is killed with SIGKILL (a
// deadline for a program that may hang, or a kill at a chosen moment).
CommandOutcome RunProgram(const std::vector<std::string>& argv,
                          const std::vector<std::string>& environment = {}, double seconds = 0);

}  // namespace kwtest
