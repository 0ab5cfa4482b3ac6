// Date and time texts of a packed file date and time, as new heap texts.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "briefcase/drive_mapping.h"
#include "platform/packed_date.h"

namespace kwdll {

namespace {

// "65535/65535/65535" is the longest any of the texts can be.
constexpr size_t kTextCapacity = 24;

// A heap copy of the text with its own terminating NUL.
char* HeapCopy(const char* text, int length) {
    if (length < 0) return nullptr;
    auto* copy = static_cast<char*>(std::malloc(static_cast<size_t>(length) + 1));
    if (copy != nullptr) std::memcpy(copy, text, static_cast<size_t>(length) + 1);
    return copy;
}

}  // namespace

char* DateText(uint32_t packedDateTime) {
    const auto date = static_cast<uint16_t>(packedDateTime >> 16);
    char text[kTextCapacity];
    const int length = std::snprintf(text, sizeof text, "%u/%u/%u", platform::PackedMonth(date),
                                     platform::PackedDay(date), platform::PackedYear(date));
    return HeapCopy(text, length);
}

char* TimeText(uint32_t packedDateTime) {
    const auto time = static_cast<uint16_t>(packedDateTime & 0xFFFFu);
    char text[kTextCapacity];
    const int length = std::snprintf(text, sizeof text, "%u:%u:%u", platform::PackedHour(time),
                                     platform::PackedMinute(time), platform::PackedSecond(time));
    return HeapCopy(text, length);
}

}  // namespace kwdll
