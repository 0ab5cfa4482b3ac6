// Adding a whole office tree to the briefcase.
#pragma once

#include <string_view>

#include "briefcase/common/briefcase_handle.h"

namespace kwdll {

// Adds, unforced, every file matching pattern in every subdirectory below
// directory (whose own files are not added), depth first: each
// subdirectory's subtree before its own files. Only subdirectories whose
// names match the pattern and whose attribute byte is exactly 0x10 are
// descended into; hidden and system files are not added. The status of each
// add is not used, except that it goes to the progress observer when one is
// set. The current drive changes on the way; the directory walked ends as its
// drive's current directory.
void AddTreeFiles(std::string_view directory, std::string_view pattern, const Briefcase& handle);

}  // namespace kwdll
