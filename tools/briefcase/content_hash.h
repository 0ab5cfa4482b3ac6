// The content hash the sync record keeps for each copy: XXH3, 64 bits. Fast
// and non-cryptographic: it tells an edit from an untouched file, nothing more.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace briefcase_cli {

// Hash of a file's bytes, read through the DOS path; nullopt when it cannot be
// opened or read to the end.
std::optional<uint64_t> ContentHash(std::string_view dosPath);

}  // namespace briefcase_cli
