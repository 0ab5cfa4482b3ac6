#include "format/crc32.h"

#include <array>
#include <cstddef>

#include "format/little_endian.h"

namespace format {

namespace {

// Slicing by eight: table 0 is the standard table; table k advances a byte k
// further, so eight bytes fold with eight look-ups and no per-byte dependency.
using Tables = std::array<std::array<uint32_t, 256>, 8>;

constexpr Tables MakeTables() {
    Tables t{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int bit = 0; bit < 8; ++bit) c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[0][i] = c;
    }
    for (uint32_t i = 0; i < 256; ++i) {
        for (std::size_t k = 1; k < 8; ++k)
            t[k][i] = t[0][t[k - 1][i] & 0xFFu] ^ (t[k - 1][i] >> 8);
    }
    return t;
}

constexpr Tables kTables = MakeTables();

}  // namespace

void UpdateCrc32(uint32_t& crcRegister, const uint8_t* block, uint32_t count) noexcept {
    uint32_t c = crcRegister;
    while (count >= 8) {
        const uint32_t lo = Get32(block) ^ c;
        const uint32_t hi = Get32(block + 4);
        c = kTables[7][lo & 0xFFu] ^ kTables[6][(lo >> 8) & 0xFFu] ^
            kTables[5][(lo >> 16) & 0xFFu] ^ kTables[4][lo >> 24] ^ kTables[3][hi & 0xFFu] ^
            kTables[2][(hi >> 8) & 0xFFu] ^ kTables[1][(hi >> 16) & 0xFFu] ^ kTables[0][hi >> 24];
        block += 8;
        count -= 8;
    }
    while (count-- > 0) c = kTables[0][(c ^ *block++) & 0xFFu] ^ (c >> 8);
    crcRegister = c;
}

uint32_t Crc32TableEntry(uint8_t index) noexcept {
    return kTables[0][index];
}

}  // namespace format
