// RunBriefcase: kept out of kwtestsupport because it needs the program built.
#include <string>

#include "support/run_command.h"

namespace kwtest {

namespace {

// Wraps text in single quotes for /bin/sh. Each embedded quote becomes '\'' (close, escaped quote,
// reopen), so it's becomes 'it'\''s'.
std::string Quoted(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

}  // namespace

CommandOutcome RunBriefcase(const std::string& args, const BriefcaseOptions& options) {
    std::string command = options.prefix;
    if (!options.folder.empty()) command += "cd " + Quoted(options.folder) + " && ";
    // The words after env apply only to the program. ARGS is appended unquoted so that it keeps
    // its meaning as shell text.
    command += "env -u KWDLL_DRIVES ";
    for (const std::string& variable : options.environment) command += variable + " ";
    if (options.seconds > 0) command += "timeout " + std::to_string(options.seconds) + " ";
    command += Quoted(BRIEFCASE_PATH);
    for (const std::string& drive : options.drives) command += " --drive " + Quoted(drive);
    command += " " + args;
    return RunCommand(command, options.errors);
}

}  // namespace kwtest
