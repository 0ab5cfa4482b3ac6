#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "briefcase/drive_mapping.h"
#include "platform/packed_date.h"

namespace {

using platform::MakePackedDate;
using platform::MakePackedTime;

uint32_t Packed(uint16_t date, uint16_t time) {
    return (static_cast<uint32_t>(date) << 16) | time;
}

// Takes the heap text, frees it and gives its content.
std::string Take(char* text) {
    EXPECT_NE(text, nullptr);
    if (text == nullptr) return {};
    std::string content(text);
    std::free(text);
    return content;
}

TEST(DateTimeText, DateIsMonthDayYearWithoutLeadingZeros) {
    struct Case {
        uint16_t date;
        const char* text;
    };
    for (const Case& c : {
             Case{MakePackedDate(1980, 6, 15), "6/15/1980"},
             Case{MakePackedDate(1999, 12, 31), "12/31/1999"},
             Case{MakePackedDate(2107, 1, 2), "1/2/2107"},
             Case{0, "0/0/1980"},
         }) {
        // The time half must not leak into the date.
        EXPECT_EQ(Take(kwdll::DateText(Packed(c.date, 0xFFFF))), c.text);
    }
}

TEST(DateTimeText, TimeIsHourMinuteSecondWithSecondsDoubled) {
    struct Case {
        uint16_t time;
        const char* text;
    };
    for (const Case& c : {
             Case{MakePackedTime(9, 5, 8), "9:5:8"},
             Case{static_cast<uint16_t>(MakePackedTime(23, 59, 0) | 29), "23:59:58"},
             Case{0, "0:0:0"},
             // Out-of-range fields show as stored, not as a wrapped clock.
             Case{0xFFFF, "31:63:62"},
         }) {
        EXPECT_EQ(Take(kwdll::TimeText(Packed(0xFFFF, c.time))), c.text);
    }
}

}  // namespace
