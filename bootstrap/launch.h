// Starting the extracted installer and waiting for its end.
#pragma once

#include <cstdint>
#include <string>

namespace bootstrap {

// Returned when the bootstrap was told to quit (SIGINT, SIGTERM or SIGHUP)
// while it waited; the started program is left running.
inline constexpr int16_t kLaunchQuitRequested = -1;

// Makes program executable for its owner, starts it with argv = [program,
// argument] and waits. Returns a start code below 32 (2 not found, 3 path not
// found, 5 access denied, 8 no memory, 11 bad format, 31 other) when it cannot
// be started, 0 once it has ended, or kLaunchQuitRequested.
int16_t LaunchAndWait(const std::string& program, const std::string& argument);

}  // namespace bootstrap
