// Byte order of the archive's fields: little-endian, whatever the host's.
#pragma once

#include <cstdint>

namespace format {

// Each byte is promoted to int before the shift, so bytes 0x34, 0x12 give 0x1234.
constexpr uint16_t Get16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

// Each byte is cast to uint32_t before shifting, so a high byte of 0x80 or more shifted by 24
// stays unsigned.
constexpr uint32_t Get32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

constexpr void Put16(uint8_t* out, uint16_t v) {
    out[0] = static_cast<uint8_t>(v);
    out[1] = static_cast<uint8_t>(v >> 8);
}

// Writes the low byte first.
constexpr void Put32(uint8_t* out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace format
