// File times (UTC, 100 ns steps since 1601) as POSIX seconds and in the
// packed DOS form, by the same local-time rules as PackTime and UnpackTime.
#pragma once

#include "win32.h"

#include <ctime>

#include "platform/packed_date.h"

namespace platform::detail {

// Whole seconds, rounded down (also before 1970), as a stat() time would be.
std::time_t TimeOfFileTime(const FILETIME& time) noexcept;
FILETIME FileTimeOfTime(std::time_t time) noexcept;

PackedDateTime PackFileTime(const FILETIME& time) noexcept;
FILETIME FileTimeOfPacked(PackedDateTime packed) noexcept;

}  // namespace platform::detail
