// The briefcase handle: the root of a briefcase, its inventory list, and the
// mapping between office paths and briefcase paths.
//
// Layout: an office file C:\WORK\REPORT.DOC has its copy at
// ROOT\C\WORK\REPORT.DOC. Names are kept whole (never cut to 8.3), so two
// office files never share one briefcase copy.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "briefcase/common/path_text.h"

namespace kwdll {

struct InventoryEntry;

// Why a root cannot take copies that come back: a copy's office path is read
// from the pieces after the root's drive and one directory, so the root must
// be exactly that (A:\BRIEFCAS).
enum class RootFault : uint8_t {
    kNone,
    kTooLong,    // over 79 characters
    kDriveRoot,  // a drive's root directory: "A:\", "A:", "A:\BC\..", or empty
    kTooDeep,    // below a folder: "T:\DEEP\BC"; its copies' third piece is no drive
};

// The one test of a root's shape, on its full form (platform::FullPath: the
// current drive and directory, "." and ".." resolved, as the mappings see it).
// A root whose full form cannot be worked out (relative, on an unmapped
// drive) is judged no further than its length: nothing can be written there.
RootFault RootFaultOf(std::string_view root);

class Briefcase {
  public:
    // Takes the root less one trailing backslash, in its own copy (the
    // exports cut the host's buffer themselves, as their contract says). A
    // root longer than 79 characters is not taken: the handle is then
    // invalid, holds an empty root and every mapping refuses. So is a bare
    // drive ("A:\", "A:", or a root that resolves to a drive's root
    // directory), which the layout has no room for: office paths are read
    // from the pieces after the root's drive and one directory. A root below
    // a folder, or an empty one, stays valid (it can be counted, cleaned and
    // marked) but takes no copies: see TakesCopies.
    explicit Briefcase(std::string_view root) noexcept;

    Briefcase(const Briefcase&) = delete;
    Briefcase& operator=(const Briefcase&) = delete;

    const char* Root() const noexcept { return root_; }
    // False when the root given was too long to hold or is a bare drive.
    bool IsValid() const noexcept { return valid_; }
    // True when a copy made below the root can be found again by OfficePathOf
    // (RootFaultOf gives kNone). The office-to-briefcase mappings refuse
    // otherwise, so that nothing is added where it could never come back.
    bool TakesCopies() const noexcept { return takesCopies_; }

    // ROOT\<drive letter><directory part>, from the office path's full form
    // (platform::FullPath: drive, current directory, "." and ".." resolved;
    // the letter keeps its case). nullopt when the handle takes no copies, the
    // office path is empty, cannot be resolved or is longer than 255, or the
    // result would exceed 255 characters.
    std::optional<std::string> BriefcaseDirectoryOf(std::string_view officePath) const;
    // BriefcaseDirectoryOf less one more trailing backslash, then "\" and the
    // name. nullopt under the same conditions.
    std::optional<std::string> BriefcasePathOf(std::string_view officePath) const;
    // Drops the first two pieces of a briefcase path's full form (the root),
    // takes the third as the drive letter and gives "<third>:\<rest>". The
    // root is not consulted. nullopt for a path with fewer than three pieces,
    // one that cannot be resolved, or one longer than 255 characters.
    std::optional<std::string> OfficePathOf(std::string_view briefcasePath) const;

    // True when the path lies strictly below the root, both resolved as the
    // file system will open them (platform::ResolvePath: "..", links inside
    // the drive, the case found on disk). False for an invalid handle. The
    // return operation does not ask: it reads the office path from the copy's
    // path alone; the briefcase program asks before it returns anything.
    bool Contains(std::string_view path) const;

    // The inventory list (first and last record), built and freed by the
    // inventory and reconciliation walks. Both null for a new handle.
    InventoryEntry* inventoryHead = nullptr;
    InventoryEntry* inventoryTail = nullptr;

  private:
    char root_[kMaxRootLength + 1] = {};
    bool valid_ = true;
    bool takesCopies_ = true;
};

}  // namespace kwdll
