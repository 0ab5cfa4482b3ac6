/*
 * Converts between Windows file times and POSIX seconds. The packed DOS date-time goes through
 * those seconds with PackTime and UnpackTime, so it follows their rules.
 */
#include "file_times.h"

#include <cstdint>

namespace platform::detail {

namespace {
constexpr int64_t kUnixEpoch = 116444736000000000;  // 1970-01-01 in file-time steps
constexpr int64_t kStepsPerSecond = 10000000;
}  // namespace

std::time_t TimeOfFileTime(const FILETIME& time) noexcept {
    const int64_t steps =
        static_cast<int64_t>((uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime);
    int64_t seconds = (steps - kUnixEpoch) / kStepsPerSecond;
    // Division truncates toward zero, so a time before 1970 with a fractional second is stepped
    // down. For example, 15 steps before the epoch gives 0, then -1.
    if ((steps - kUnixEpoch) % kStepsPerSecond < 0) --seconds;
    return static_cast<std::time_t>(seconds);
}

FILETIME FileTimeOfTime(std::time_t time) noexcept {
    const uint64_t steps =
        static_cast<uint64_t>(static_cast<int64_t>(time) * kStepsPerSecond + kUnixEpoch);
    FILETIME out;
    out.dwLowDateTime = static_cast<DWORD>(steps);
    out.dwHighDateTime = static_cast<DWORD>(steps >> 32);
    return out;
}

PackedDateTime PackFileTime(const FILETIME& time) noexcept {
    return PackTime(TimeOfFileTime(time));
}

FILETIME FileTimeOfPacked(PackedDateTime packed) noexcept {
    return FileTimeOfTime(UnpackTime(packed));
}

}  // namespace platform::detail
