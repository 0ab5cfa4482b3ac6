// Gives an extracted file the date, time and attribute byte its archive
// recorded.
#pragma once

#include <cstdint>

#include "bootstrap/dos_file.h"

namespace bootstrap {

// Opens the file for reading and writing and sets its date and time: the time
// word from the low 16 bits, the date word from the high 16 bits.
DosStatus ApplyFileDateTime(const char* path, uint32_t dateTime);

DosStatus ApplyFileAttributes(const char* path, uint8_t attributes);

}  // namespace bootstrap
