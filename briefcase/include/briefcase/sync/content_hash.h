// The content hash the sync record keeps for each copy: XXH3, 64 bits. Fast
// and non-cryptographic: it tells an edit from an untouched file, nothing more.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "briefcase/sync/sync_record.h"
#include "platform/held_directory.h"

namespace kwdll::sync {

struct HashedFile {
    FileStamp stamp;  // date, time and size of the file that was read
    uint64_t hash = 0;
};

// Hash of a file's bytes, read through the DOS path, with its date, time and
// size from the same open file; nullopt when it cannot be opened or read to
// the end.
std::optional<HashedFile> HashFile(std::string_view dosPath);

// Date, time and size of the plain file a DOS path names exactly (the name as
// written first, then in another case), from the open file: never the first
// match of a wildcard. nullopt when it cannot be opened.
std::optional<FileStamp> FileStampOf(std::string_view dosPath);

// Only the hash.
std::optional<uint64_t> ContentHash(std::string_view dosPath);

// The hash of the plain file name in a held folder, read on the calling
// thread (any thread where platform::HeldDirectory::Concurrent()). size: what
// it was listed with, to size the buffer. nullopt when it cannot be read
// whole, or is not a plain file: what it is then in *kind (a link is refused,
// never followed).
std::optional<uint64_t> HeldContentHash(const platform::HeldDirectory& folder,
                                        std::string_view name, uint64_t size,
                                        platform::HeldEntry::Kind* kind);

// The hash of a host file no DOS path names (one in the desktop's trash).
std::optional<uint64_t> HostContentHash(const std::string& hostPath);

}  // namespace kwdll::sync
