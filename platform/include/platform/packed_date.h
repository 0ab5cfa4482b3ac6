// Packed DOS dates and times: local time, two-second resolution, 1980..2107.
#pragma once

#include <cstdint>
#include <ctime>

namespace platform {

// The two 16-bit words a DOS file system keeps for a file's modification time.
//   date: bits 15-9 years since 1980, 8-5 month, 4-0 day
//   time: bits 15-11 hour, 10-5 minute, 4-0 seconds / 2
struct PackedDateTime {
    uint16_t date = 0;
    uint16_t time = 0;
    friend bool operator==(const PackedDateTime&, const PackedDateTime&) = default;
};

// Packs a calendar time (seconds since 1970 UTC) as local time (honours TZ). Odd seconds round
// down; moments before 1980-01-01 00:00:00 read as that moment, moments after 2107-12-31 23:59:58
// read as that moment.
PackedDateTime PackTime(std::time_t t) noexcept;

// The calendar time of a packed local date and time. A month or day of 0 counts
// as 1 (a date word of 0 is 1980-01-01); other out-of-range fields are
// normalised the way mktime does.
std::time_t UnpackTime(PackedDateTime packed) noexcept;

// Field helpers.
constexpr unsigned PackedYear(uint16_t date) {
    return 1980u + (date >> 9);
}
constexpr unsigned PackedMonth(uint16_t date) {
    return (date >> 5) & 0x0Fu;
}
constexpr unsigned PackedDay(uint16_t date) {
    return date & 0x1Fu;
}
constexpr unsigned PackedHour(uint16_t time) {
    return time >> 11;
}
constexpr unsigned PackedMinute(uint16_t time) {
    return (time >> 5) & 0x3Fu;
}
constexpr unsigned PackedSecond(uint16_t time) {
    return (time & 0x1Fu) * 2u;
}

constexpr uint16_t MakePackedDate(unsigned year, unsigned month, unsigned day) {
    return static_cast<uint16_t>(((year - 1980u) << 9) | (month << 5) | day);
}
constexpr uint16_t MakePackedTime(unsigned hour, unsigned minute, unsigned second) {
    return static_cast<uint16_t>((hour << 11) | (minute << 5) | (second / 2u));
}

}  // namespace platform
