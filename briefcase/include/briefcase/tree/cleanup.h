// Cleanup of a briefcase: removes, bottom-up, every directory below the root
// that holds no file at any depth. No file is ever deleted and the root stays.
#pragma once

#include <cstdint>
#include <string_view>

#include "briefcase/common/briefcase_handle.h"
#include "briefcase/common/status_codes.h"

namespace kwdll {

// Prunes below the handle's root and makes the held current directory (and
// its drive) current again: that status, 0 or 7. 7 at once for an invalid
// handle (a root over 79 characters or a bare drive).
Status CleanupBriefcaseTree(Briefcase& handle);

// Removes each empty subdirectory of directory, after pruning its own
// subdirectories. Failed removals are ignored: a directory that still holds a
// file stays, and so do its ancestors.
void PruneDirectories(Briefcase& handle, std::string_view directory);

}  // namespace kwdll
