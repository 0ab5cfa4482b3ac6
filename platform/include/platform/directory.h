// Directory and file-name services: create, remove, change, delete, and the
// first/next directory search. Results are DOS error numbers, 0 for success.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/packed_date.h"

namespace platform {

// Attribute bits.
inline constexpr uint8_t kAttrReadOnly = 0x01;
inline constexpr uint8_t kAttrHidden = 0x02;
inline constexpr uint8_t kAttrSystem = 0x04;
inline constexpr uint8_t kAttrVolume = 0x08;
inline constexpr uint8_t kAttrDirectory = 0x10;
inline constexpr uint8_t kAttrArchive = 0x20;

// Makes the path the current directory of its drive (the path's drive or the
// current one). Like DOS chdir it does not select the drive.
// Fails with 3 when the path is not an existing directory.
uint16_t ChangeDirectory(std::string_view path);
// 5 when the name exists already, 3 when the parent does not.
uint16_t MakeDirectory(std::string_view path);
// Removes an empty directory: 5 when it is not empty or is a drive's root,
// 16 when it is the current directory of a drive, 3 when it does not exist.
uint16_t RemoveDirectory(std::string_view path);
// Deletes a file. Directories and read-only files are refused (5), as on DOS.
uint16_t DeleteFile(std::string_view path);

struct FindEntry {
    std::string name;
    uint8_t attributes = 0;
    PackedDateTime stamp;
    uint64_t size = 0;
    // Reached through a symbolic link: the attributes, stamp and size are
    // those of what it leads to. Walks do not descend into such a directory.
    bool symbolicLink = false;
};

// One first/next search. Searches are independent of each other and of the
// current directory once started (First takes a snapshot). Entries come in
// byte-wise ascending name order; "." and ".." are returned for every
// directory but a drive's root, ahead of the others as on DOS, "." with the
// directory's own attributes and ".." with its parent's. A symbolic link shows
// as what it leads to, and only when that lies on the same drive. A host name
// holding a backslash or a colon is no DOS name (a path could not name that entry, only
// others) and is left out.
//
// The filter follows DOS: an entry with the hidden, system or directory bit is
// returned only when the filter holds that bit; volume labels never are. So
// 0x10 gives files and directories but no hidden or system entries, and 0 gives
// only plain files.
// How much a search reads of each entry. kNamesAndKinds is for callers that
// only tell plain files from the rest: a regular file's stamp and size stay
// zero and its read-only bit clear (nothing but its name and kind is read); directories,
// links and other entries are read in full.
enum class SearchDetail { kFull, kNamesAndKinds };

class DirectorySearch {
  public:
    // pattern: a DOS path whose last component may hold '*' and '?' (matched
    // case-insensitively; "*.*" matches every name). Returns 0 with the first
    // entry, 18 when nothing matches, 3 when the directory does not exist, 15
    // for an unmapped drive. "C:*.*" searches the current directory of C:.
    uint16_t First(std::string_view pattern, uint8_t filter, FindEntry& entry,
                   SearchDetail detail = SearchDetail::kFull);
    // Returns 0 with the next entry, or 18 when there is none.
    uint16_t Next(FindEntry& entry);

  private:
    std::vector<FindEntry> entries_;
    size_t next_ = 0;
};

// True when name matches a DOS wildcard pattern (case-insensitive).
bool MatchesWildcard(std::string_view pattern, std::string_view name) noexcept;

}  // namespace platform
