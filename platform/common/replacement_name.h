// The temporary names of replacements: kReplacementPrefix, five upper-case
// hexadecimal digits and ".TMP", an 8.3 name every system can hold.
#pragma once

#include <cstdint>
#include <string>

namespace platform::detail {

// The name for number (its low 20 bits).
std::string ReplacementName(uint32_t number);

}  // namespace platform::detail
