// Gives an extracted file the date, time and attribute byte its archive
// recorded. Both report only through LastDosError.
#pragma once

#include <cstdint>

namespace bootstrap {

// Opens the file for reading and writing and sets its date and time: the time
// word from the low 16 bits, the date word from the high 16 bits.
void ApplyFileDateTime(const char* path, uint32_t dateTime);

void ApplyFileAttributes(const char* path, uint8_t attributes);

}  // namespace bootstrap
