// Starting the extracted installer and waiting for its end.
#pragma once

#include <cstdint>
#include <string>

#include "platform/dos_error.h"
#include "platform/process.h"

namespace bootstrap {

struct LaunchResult {
    enum class End : uint8_t {
        kExited,         // the program has ended
        kNotStarted,     // it could not be started: startError says why
        kQuitRequested,  // the bootstrap was told to quit (SIGINT, SIGTERM or SIGHUP)
                         // while it waited; the started program is left running
    };
    End end = End::kExited;
    // With kNotStarted: a start error below 32 (kFileNotFound, kPathNotFound,
    // kAccessDenied, kNotEnoughMemory, kBadFormat, kGeneralFailure).
    platform::DosError startError = platform::DosError::kNone;
    // With kExited: the program's exit status (128 + N when signal N ended
    // it). With kQuitRequested: the quit signal's number.
    int status = 0;
};

// Makes program executable for its owner, starts it with argv = [program,
// argument] and waits, watching for quit requests through watch. A quit
// request pending together with the program's end wins.
LaunchResult LaunchAndWait(const std::string& program, const std::string& argument,
                           platform::QuitWatch& watch);

}  // namespace bootstrap
