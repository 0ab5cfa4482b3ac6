/*
 * These tests cover conversion between time_t and the packed DOS date and time words, both taken
 * in the local time zone. PackTime clamps to 1980-01-01 00:00:00 through 2107-12-31 23:59:58 and
 * drops an odd second. UnpackTime reverses it and must agree with std::mktime, including around
 * changes of offset and on dates that do not exist. Each test sets its zone with a scoped guard,
 * so results do not depend on the machine running them. The last test checks the bit layout and
 * the field readers.
 */
#include "platform/packed_date.h"

#include <gtest/gtest.h>

#include <ctime>

#include "support/host_files.h"

namespace {

using platform::MakePackedDate;
using platform::MakePackedTime;
using platform::PackedDateTime;
using platform::PackTime;

TEST(PackedDate, ClampsRoundsAndRoundTripsInUtc) {
    // In UTC the epoch seconds in the table map to calendar times with no offset.
    kwtest::ScopedTimeZone tz("UTC");
    const PackedDateTime earliest{MakePackedDate(1980, 1, 1), 0};
    // Seconds are stored in two-second units, so 58 is the largest second a time word can hold.
    const PackedDateTime latest{MakePackedDate(2107, 12, 31), MakePackedTime(23, 59, 58)};
    const struct {
        std::time_t t;
        PackedDateTime packed;
    } cases[] = {
        {0, earliest},          // 1970
        {315532799, earliest},  // 1979-12-31 23:59:59
        {315532800, earliest},  // 1980-01-01 00:00:00
        {315532801, earliest},  // odd second rounds down
        {946684799, {MakePackedDate(1999, 12, 31), MakePackedTime(23, 59, 58)}},
        {951782400, {MakePackedDate(2000, 2, 29), 0}},
        {4354819198, latest},      // 2107-12-31 23:59:58
        {4354819199, latest},      // ...59
        {4354819200, latest},      // 2108
        {4102444800 * 2, latest},  // far future
    };
    for (const auto& c : cases) {
        // Every time before 1980, 1970 included, clamps to earliest. 315532801 loses its odd
        // second and becomes midnight. Anything past 2107-12-31 23:59:58 clamps to latest.
        EXPECT_EQ(PackTime(c.t), c.packed) << c.t;
    }
    EXPECT_EQ(platform::UnpackTime(earliest), 315532800);
    EXPECT_EQ(platform::UnpackTime(latest), 4354819198);
    // 1999-12-31 23:59:58 has an even second, so unpacking and packing again gives back the same
    // words.
    EXPECT_EQ(PackTime(platform::UnpackTime(cases[4].packed)), cases[4].packed);
}

TEST(PackedDate, UsesLocalTime) {
    // In POSIX TZ syntax a positive offset lies west of UTC, so local time here is UTC minus five
    // hours.
    kwtest::ScopedTimeZone tz("EST5");  // fixed UTC-5, no daylight rules
    EXPECT_EQ(PackTime(946684800),      // 2000-01-01 00:00:00 UTC
              (PackedDateTime{MakePackedDate(1999, 12, 31), MakePackedTime(19, 0, 0)}));
    // 1980-01-01 02:00 UTC is still 1979 locally: clamped.
    EXPECT_EQ(PackTime(315540000), (PackedDateTime{MakePackedDate(1980, 1, 1), 0}));
    EXPECT_EQ(platform::UnpackTime({MakePackedDate(1999, 12, 31), MakePackedTime(19, 0, 0)}),
              946684800);
}

// UnpackTime answers without mktime where the local offset is steady; the
// answer must be mktime's everywhere, the hours of a change of offset (a
// skipped or repeated hour, a half-hour change) and impossible dates included.
TEST(PackedDate, UnpackTimeAgreesWithMktimeAcrossChangesOfOffset) {
    // These are POSIX TZ strings. The zones are no offset, a one-hour daylight shift in the east,
    // a one-hour shift in the west, and a half-hour shift from +10:30 to +11 with a
    // southern-hemisphere season.
    const char* zones[] = {"UTC", "CET-1CEST,M3.5.0,M10.5.0/3", "EST5EDT,M3.2.0,M11.1.0",
                           "<+1030>-10:30<+11>-11,M10.1.0,M4.1.0"};
    // Days around the changes of 2024 in those zones, and a day that does not exist.
    const struct {
        unsigned month;
        unsigned day;
    } days[] = {{3, 10}, {3, 31}, {4, 7}, {10, 6}, {10, 27}, {11, 3}, {2, 30}, {6, 31}};
    for (const char* zone : zones) {
        kwtest::ScopedTimeZone tz(zone);
        for (const auto& day : days) {
            // Ten-minute steps give 144 times a day, enough to land inside every skipped or
            // repeated hour. The second is 58 because packed seconds are always even.
            for (unsigned minutes = 0; minutes < 24 * 60; minutes += 10) {
                const PackedDateTime packed{MakePackedDate(2024, day.month, day.day),
                                            MakePackedTime(minutes / 60, minutes % 60, 58)};
                std::tm local{};
                local.tm_year = 2024 - 1900;
                local.tm_mon = static_cast<int>(day.month) - 1;
                local.tm_mday = static_cast<int>(day.day);
                local.tm_hour = static_cast<int>(minutes / 60);
                local.tm_min = static_cast<int>(minutes % 60);
                local.tm_sec = 58;
                // A value of -1 lets mktime decide whether daylight time applies. mktime also
                // normalises 2024-02-30 to 1 March and 06-31 to 1 July, so UnpackTime must do the
                // same.
                local.tm_isdst = -1;
                EXPECT_EQ(platform::UnpackTime(packed), std::mktime(&local))
                    << zone << " " << day.month << "-" << day.day << " " << minutes;
            }
        }
    }
}

TEST(PackedDate, FieldHelpersReadTheWords) {
    const uint16_t date = MakePackedDate(2024, 7, 15);
    const uint16_t time = MakePackedTime(13, 45, 30);
    // The year minus 1980 sits from bit 9 up, the month in bits 5 to 8 and the day in bits 0 to 4:
    // 44<<9 = 22528, plus 224, plus 15, gives 22767.
    EXPECT_EQ(date, ((2024 - 1980) << 9) | (7 << 5) | 15);
    // Hours sit from bit 11, minutes in bits 5 to 10, and halved seconds in bits 0 to 4. So 30
    // seconds is stored as 15: 26624 + 1440 + 15 = 28079.
    EXPECT_EQ(time, (13 << 11) | (45 << 5) | 15);
    EXPECT_EQ(platform::PackedYear(date), 2024u);
    EXPECT_EQ(platform::PackedMonth(date), 7u);
    EXPECT_EQ(platform::PackedDay(date), 15u);
    EXPECT_EQ(platform::PackedHour(time), 13u);
    EXPECT_EQ(platform::PackedMinute(time), 45u);
    EXPECT_EQ(platform::PackedSecond(time), 30u);
}

}  // namespace
