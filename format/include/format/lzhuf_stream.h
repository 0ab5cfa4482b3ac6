// The LZHUF stream, as the decoder reads it and the encoder writes it: a
// 4096-byte window that starts as spaces, literals and matches of 3 to 60 bytes
// coded by the adaptive model (lzhuf_model.h), and each match's distance back
// as a code for its upper six bits followed by its lower six bits.
#pragma once

#include <array>
#include <cstdint>

namespace format {

inline constexpr int kLzhufWindowSize = 4096;
inline constexpr int kLzhufMinMatch = 3;
inline constexpr int kLzhufMaxMatch = 60;
// Where the decoder writes the first byte of a stream in its window.
inline constexpr uint16_t kLzhufFirstWritePosition = 3469;

// Length in bits of the code for the upper six bits of a distance: 3 for 0,
// 4 for 1-3, 5 for 4-11, 6 for 12-23, 7 for 24-47, 8 for 48-63. Codes are
// assigned in increasing order of value from all zeros.
constexpr int DistanceCodeLength(int upper) {
    return upper < 1 ? 3 : upper < 4 ? 4 : upper < 12 ? 5 : upper < 24 ? 6 : upper < 48 ? 7 : 8;
}

struct DistanceTables {
    std::array<uint8_t, 256> upper{};       // value whose code the next 8 bits begin with
    std::array<uint8_t, 256> codeLength{};  // length of that code
    std::array<uint8_t, 64> code{};         // code of each value, right-aligned
};

constexpr DistanceTables MakeDistanceTables() {
    DistanceTables t;
    int next = 0, length = 3;
    for (int value = 0; value < 64; ++value) {
        const int len = DistanceCodeLength(value);
        next <<= len - length;
        length = len;
        t.code[value] = static_cast<uint8_t>(next);
        const int first = next << (8 - len), count = 1 << (8 - len);
        for (int h = first; h < first + count; ++h) {
            t.upper[h] = static_cast<uint8_t>(value);
            t.codeLength[h] = static_cast<uint8_t>(len);
        }
        ++next;
    }
    return t;
}

inline constexpr DistanceTables kDistanceTables = MakeDistanceTables();

}  // namespace format
