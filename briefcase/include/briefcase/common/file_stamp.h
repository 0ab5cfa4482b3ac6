// What the library tells a file's versions apart by, short of reading it: its
// packed modification date and time and its size. The status lists, the sync
// record, the inventory and tracked files all keep this one type; the record
// file and the C exports keep their own columns and structs, filled from it.
#pragma once

#include <cstdint>

#include "platform/directory.h"
#include "platform/packed_date.h"

namespace kwdll {

struct FileStamp {
    platform::PackedDateTime modified;
    uint64_t size = 0;
    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// The stamp a directory search gave for an entry.
inline FileStamp StampOf(const platform::FindEntry& entry) noexcept {
    return {entry.stamp, entry.size};
}

}  // namespace kwdll
