// The options that govern the progress line, worded alike in every command
// of both programs that shows one. Needs CLI11, as both programs have it.
#pragma once

#include <CLI/CLI.hpp>

namespace tools {

// --progress: plain progress lines off a terminal too. quietText: what -q
// does in this command, when it does more than silence the progress (null:
// it adds -q for that alone).
inline void AddProgressOptions(CLI::App& command, bool& progress, bool* quiet,
                               const char* quietText = "Show no progress") {
    command.add_flag("--progress", progress,
                     "Report progress on standard error every few seconds even when it is not a "
                     "terminal (on a terminal a progress line is always shown)");
    if (quiet != nullptr) command.add_flag("-q,--quiet", *quiet, quietText);
}

}  // namespace tools
