#include "platform/packed_date.h"

#include <algorithm>
#include <cstdint>

namespace platform {

namespace {
constexpr PackedDateTime kEarliest{MakePackedDate(1980, 1, 1), MakePackedTime(0, 0, 0)};
constexpr PackedDateTime kLatest{MakePackedDate(2107, 12, 31), MakePackedTime(23, 59, 58)};
// Seconds from 1970-01-01 00:00 to a date and time of the proleptic Gregorian
// calendar, with no time zone.
int64_t WallSeconds(const std::tm& at) noexcept {
    int64_t year = static_cast<int64_t>(at.tm_year) + 1900;
    const int64_t month = at.tm_mon + 1;
    year -= month <= 2 ? 1 : 0;
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t yearOfEra = year - era * 400;
    const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + at.tm_mday - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    const int64_t days = era * 146097 + dayOfEra - 719468;
    return days * 86400 + at.tm_hour * 3600 + at.tm_min * 60 + at.tm_sec;
}

// How far local time is ahead of UTC at t; false when it cannot be told.
bool LocalOffset(std::time_t t, int64_t& offset, std::tm* local = nullptr) noexcept {
    std::tm at{};
    if (localtime_r(&t, &at) == nullptr) return false;
    offset = WallSeconds(at) - static_cast<int64_t>(t);
    if (local != nullptr) *local = at;
    return true;
}

// The time a local date and time names where the local offset stays the same
// for hours around it, so that the time is neither skipped nor repeated;
// false elsewhere (and for a date that does not exist), which mktime decides.
// mktime would do, but it reads the time zone file's status on every call.
bool UnambiguousLocalTime(const std::tm& wanted, std::time_t& out) noexcept {
    constexpr int64_t kMargin = 6 * 3600;  // beyond any change of offset in use
    const int64_t wall = WallSeconds(wanted);
    int64_t offset = 0;
    if (!LocalOffset(static_cast<std::time_t>(wall), offset)) return false;
    const auto t = static_cast<std::time_t>(wall - offset);
    std::tm at{};
    int64_t here = 0;
    int64_t before = 0;
    int64_t after = 0;
    if (!LocalOffset(t, here, &at) || !LocalOffset(t - kMargin, before) ||
        !LocalOffset(t + kMargin, after))
        return false;
    if (here != before || here != after) return false;
    if (at.tm_year != wanted.tm_year || at.tm_mon != wanted.tm_mon ||
        at.tm_mday != wanted.tm_mday || at.tm_hour != wanted.tm_hour ||
        at.tm_min != wanted.tm_min || at.tm_sec != wanted.tm_sec)
        return false;
    out = t;
    return true;
}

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
    std::time_t t = 0;
    if (UnambiguousLocalTime(local, t)) return t;
    return std::mktime(&local);
}

}  // namespace platform
