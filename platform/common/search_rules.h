// Internal: the rules every directory search keeps, whichever system call
// lists the entries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/directory.h"

namespace platform::detail {

// Hidden, system and directory entries are given only when the filter holds
// their bit; read-only and archive entries always are.
inline bool PassesAttributeFilter(uint8_t attributes, uint8_t filter) noexcept {
    constexpr uint8_t kGuarded = kAttrHidden | kAttrSystem | kAttrDirectory;
    return (attributes & kGuarded & ~filter) == 0;
}

// The part of that rule known before anything is read: a directory is named
// at all (as an entry, as unnamable or as reserved) only when the filter
// holds the directory bit.
inline bool PassesDirectoryBit(bool directory, uint8_t filter) noexcept {
    return !directory || (filter & kAttrDirectory) != 0;
}

// Puts the entries from `from` on in byte order of their names (a search's
// snapshot is sorted, so its order does not depend on the host's listing).
void SortByName(std::vector<FindEntry>& entries, size_t from = 0);

}  // namespace platform::detail
