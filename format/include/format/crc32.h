// The archive's check value: the standard reflected CRC-32 (polynomial
// 0xEDB88320) without the final inversion. The register starts at 0xFFFFFFFF
// and is compared as it stands, so an archive records the complement of the
// usual CRC-32 of its file (CRC-32/JAMCRC).
#pragma once

#include <cstdint>

namespace format {

inline constexpr uint32_t kCrc32Start = 0xFFFFFFFFu;

// Folds count bytes into the register; a count of 0 changes nothing.
void UpdateCrc32(uint32_t& crcRegister, const uint8_t* block, uint32_t count) noexcept;

// Entry i of the standard 256-entry table. Only the tests use it: they check
// the table against published entries.
uint32_t Crc32TableEntry(uint8_t index) noexcept;

}  // namespace format
