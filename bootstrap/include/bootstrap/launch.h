// Starting the extracted installer and waiting for its end.
#pragma once

#include <cstdint>
#include <string>

#include "platform/process.h"

namespace bootstrap {

// The result code when the bootstrap was told to quit (SIGINT, SIGTERM or
// SIGHUP) while it waited; the started program is left running.
inline constexpr int16_t kLaunchQuitRequested = -1;

struct LaunchResult {
    // A start code below 32 (2 not found, 3 path not found, 5 access denied,
    // 8 no memory, 11 bad format, 31 other) when the program could not be
    // started, 0 once it has ended, or kLaunchQuitRequested.
    int16_t code = 0;
    // With code 0: the program's exit status (128 + N when signal N ended it).
    // With kLaunchQuitRequested: the quit signal's number.
    int status = 0;
};

// Makes program executable for its owner, starts it with argv = [program,
// argument] and waits, watching for quit requests through watch. A quit
// request pending together with the program's end wins.
LaunchResult LaunchAndWait(const std::string& program, const std::string& argument,
                           platform::QuitWatch& watch);

}  // namespace bootstrap
