#include "platform/packed_date.h"

#include <algorithm>

namespace platform {

namespace {
constexpr PackedDateTime kEarliest{MakePackedDate(1980, 1, 1), MakePackedTime(0, 0, 0)};
constexpr PackedDateTime kLatest{MakePackedDate(2107, 12, 31), MakePackedTime(23, 59, 58)};
}  // namespace

PackedDateTime PackTime(std::time_t t) noexcept {
    std::tm local{};
    if (localtime_r(&t, &local) == nullptr) return kEarliest;
    const long year = static_cast<long>(local.tm_year) + 1900;
    if (year < 1980) return kEarliest;
    if (year > 2107) return kLatest;
    // A leap second (tm_sec 60) packs as 58, the last representable even second.
    const unsigned second = local.tm_sec > 59 ? 58u : static_cast<unsigned>(local.tm_sec);
    return PackedDateTime{
        MakePackedDate(static_cast<unsigned>(year), static_cast<unsigned>(local.tm_mon + 1),
                       static_cast<unsigned>(local.tm_mday)),
        MakePackedTime(static_cast<unsigned>(local.tm_hour), static_cast<unsigned>(local.tm_min),
                       second)};
}

std::time_t UnpackTime(PackedDateTime packed) noexcept {
    std::tm local{};
    local.tm_year = static_cast<int>(PackedYear(packed.date)) - 1900;
    // Month and day 0 (a date word of 0: no date recorded) stand for the first,
    // so they read back as written instead of as late 1979.
    local.tm_mon = static_cast<int>(std::max(PackedMonth(packed.date), 1u)) - 1;
    local.tm_mday = static_cast<int>(std::max(PackedDay(packed.date), 1u));
    local.tm_hour = static_cast<int>(PackedHour(packed.time));
    local.tm_min = static_cast<int>(PackedMinute(packed.time));
    local.tm_sec = static_cast<int>(PackedSecond(packed.time));
    local.tm_isdst = -1;
    return std::mktime(&local);
}

}  // namespace platform
