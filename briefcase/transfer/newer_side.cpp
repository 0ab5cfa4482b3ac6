#include "briefcase/transfer/newer_side.h"

#include <cstdint>

namespace kwdll {

namespace {

// The keys are defined as the text "%02u%02u%02u" of three fields read back as
// a number. Every field but the first is at most 63, so it always prints two
// digits and the text's value is a*10000 + b*100 + c; a first field of 100 or
// more simply prints three digits and the key stays in order.
int32_t FieldKey(unsigned first, unsigned second, unsigned third) noexcept {
    return static_cast<int32_t>(first * 10000u + second * 100u + third);
}

int32_t DateKey(uint16_t date) noexcept {
    return FieldKey(date >> 9, (date >> 5) & 0x0Fu, date & 0x1Fu);
}

int32_t TimeKey(uint16_t time) noexcept {
    return FieldKey(time >> 11, (time >> 5) & 0x3Fu, time & 0x1Fu);
}

}  // namespace

NewerSide CompareStamps(platform::PackedDateTime first, platform::PackedDateTime second) noexcept {
    const int32_t firstDate = DateKey(first.date);
    const int32_t secondDate = DateKey(second.date);
    if (firstDate != secondDate) {
        return firstDate > secondDate ? NewerSide::kFirst : NewerSide::kSecond;
    }
    const int32_t firstTime = TimeKey(first.time);
    const int32_t secondTime = TimeKey(second.time);
    if (firstTime != secondTime) {
        return firstTime > secondTime ? NewerSide::kFirst : NewerSide::kSecond;
    }
    return NewerSide::kNeither;
}

}  // namespace kwdll
