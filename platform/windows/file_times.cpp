#include "file_times.h"

#include <cstdint>

namespace platform::detail {

namespace {
constexpr int64_t kUnixEpoch = 116444736000000000;  // 1970-01-01 in file-time steps
constexpr int64_t kStepsPerSecond = 10000000;
}  // namespace

PackedDateTime PackFileTime(const FILETIME& time) noexcept {
    const int64_t steps =
        static_cast<int64_t>((uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime);
    // Whole seconds, rounded down also before 1970.
    int64_t seconds = (steps - kUnixEpoch) / kStepsPerSecond;
    if ((steps - kUnixEpoch) % kStepsPerSecond < 0) --seconds;
    return PackTime(static_cast<std::time_t>(seconds));
}

FILETIME FileTimeOfPacked(PackedDateTime packed) noexcept {
    const int64_t seconds = static_cast<int64_t>(UnpackTime(packed));
    const uint64_t steps = static_cast<uint64_t>(seconds * kStepsPerSecond + kUnixEpoch);
    FILETIME time;
    time.dwLowDateTime = static_cast<DWORD>(steps);
    time.dwHighDateTime = static_cast<DWORD>(steps >> 32);
    return time;
}

}  // namespace platform::detail
