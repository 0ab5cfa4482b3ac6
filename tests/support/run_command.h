// Runs a program through the shell, as a user would, and keeps what it printed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kwtest {

struct CommandOutcome {
    int exitCode = -1;  // -1 when the program did not exit normally
    std::string output;
    int signal = 0;         // the signal that ended it, 0 when it exited
    bool timedOut = false;  // RunProgram killed it when its time was up
    std::string errors;     // standard error, when kept apart (StandardError::kApart)
};

// Runs COMMAND with /bin/sh and collects its standard output (add "2>&1" to the
// command to include standard error).
CommandOutcome RunCommand(const std::string& command);

// Where a program's standard error goes: into the output, in the order
// written, or apart into CommandOutcome::errors.
enum class StandardError { kJoined, kApart };

// Runs COMMAND with /bin/sh, standard input /dev/null, collecting standard
// output and standard error as ERRORS says.
CommandOutcome RunCommand(const std::string& command, StandardError errors);

// Runs ARGV (argv[0] a path) directly, without a shell, with this process's
// environment plus ENVIRONMENT ("NAME=value", replacing a variable of the same
// name), collecting standard output and standard error together. When
// seconds > 0 and it has not ended by then, it is killed with SIGKILL (a
// deadline for a program that may hang, or a kill at a chosen moment).
CommandOutcome RunProgram(const std::vector<std::string>& argv,
                          const std::vector<std::string>& environment = {}, double seconds = 0);

struct BriefcaseOptions {
    std::vector<std::string> drives{};  // "C=host folder", each given as --drive before ARGS
    // Shell words NAME=value (quoted as needed) for its environment.
    // KWDLL_DRIVES is unset unless named here, so that only the test maps drives.
    std::vector<std::string> environment{};
    std::string folder{};  // its current directory; empty keeps this process's
    std::string prefix{};  // shell commands run first in the same shell (a trap, a ulimit)
    int seconds = 0;       // > 0: stopped by timeout(1) after so long (exit 124)
    StandardError errors = StandardError::kJoined;
};

// Runs "briefcase ARGS" (the program this build made) through /bin/sh, as a
// user types it: ARGS is shell text, quoted as on a command line. Standard
// input is /dev/null unless ARGS redirects it. Defined in kwtestbriefcase,
// which builds the program first.
CommandOutcome RunBriefcase(const std::string& args, const BriefcaseOptions& options = {});

bool Contains(std::string_view text, std::string_view part);
// In what the program printed (CommandOutcome::output).
bool Contains(const CommandOutcome& outcome, std::string_view part);

}  // namespace kwtest
