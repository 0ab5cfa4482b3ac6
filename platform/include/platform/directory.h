// Directory and file-name services: create, remove, change, delete, and the
// first/next directory search. Results are DOS errors, kNone for success.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_error.h"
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
// Fails with kPathNotFound when the path is not an existing directory.
DosError ChangeDirectory(std::string_view path);
// kAccessDenied when the name exists already, kPathNotFound when the parent
// does not.
DosError MakeDirectory(std::string_view path);
// Removes an empty directory: kAccessDenied when it is not empty or is a
// drive's root, kCurrentDirectory when it is the current directory of a drive,
// kPathNotFound when it does not exist.
DosError RemoveDirectory(std::string_view path);
// Deletes a file. Directories and read-only files are refused (kAccessDenied), as on DOS.
DosError DeleteFile(std::string_view path);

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
// others) and is left out; Unnamable() says which were.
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
    // case-insensitively; "*.*" matches every name). Returns kNone with the
    // first entry, kNoMoreFiles when nothing matches, kPathNotFound when the
    // directory does not exist, kInvalidDrive for an unmapped drive.
    // "C:*.*" searches the current directory of C:.
    DosError First(std::string_view pattern, uint8_t filter, FindEntry& entry,
                   SearchDetail detail = SearchDetail::kFull);
    // Returns kNone with the next entry, or kNoMoreFiles when there is none.
    DosError Next(FindEntry& entry);

    // The host names First left out because no DOS path can name them, in
    // byte order: those that match the pattern and that neither the directory
    // bit nor a leading dot (hidden) keeps out of the filter. Nothing on a
    // host whose names cannot hold a backslash or a colon.
    const std::vector<std::string>& Unnamable() const noexcept { return unnamable_; }
    // The names First left out because they have the form of a replacement's
    // temporary name (IsReplacementName), in byte order, under the same rule:
    // those that match the pattern and that the directory bit does not keep
    // out of the filter. A walk never takes such a file for one of its own,
    // and a caller can still say that it is there.
    const std::vector<std::string>& Reserved() const noexcept { return reserved_; }

  private:
    // The steps every system's First shares: Restart forgets the last
    // snapshot and refuses a pattern no path can be; Finish puts the snapshot
    // in order (its first `dots` entries, "." and "..", stay ahead) and gives
    // its first entry.
    DosError Restart(std::string_view pattern);
    DosError Finish(size_t dots, FindEntry& entry);

    std::vector<FindEntry> entries_;
    std::vector<std::string> unnamable_;
    std::vector<std::string> reserved_;
    size_t next_ = 0;
};

// True when name matches a DOS wildcard pattern (case-insensitive).
bool MatchesWildcard(std::string_view pattern, std::string_view name) noexcept;

}  // namespace platform
