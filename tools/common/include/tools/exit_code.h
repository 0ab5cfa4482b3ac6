// The exit status of the command-line tools (briefcase, arcv). Commands
// return an ExitCode; only main() turns it into the process's status.
#pragma once

namespace tools {

// As diff and cmp exit: 0 same, 1 different, 2 trouble.
enum class ExitCode : int {
    // Everything asked was done (status: in sync; compare: identical).
    kSuccess = 0,
    // The command ran, and a file or archive operation failed, or sync left
    // conflicts (status, compare: differences were found).
    kFailure = 1,
    // The command could not run, or not answer in full: bad arguments, an
    // unmapped drive, a root or folder that is missing or unreadable, a file
    // compare could not open, an output that would overwrite its archive.
    kTrouble = 2,
};

constexpr int ExitStatus(ExitCode code) {
    return static_cast<int>(code);
}

}  // namespace tools
