// Names that differ only in case are never mixed up between the office and
// the briefcase. Lookups of DOS paths ignore case, so xt_connmark.h would find
// xt_CONNMARK.h when the name as written is missing; that is right for a name
// typed in another case, and wrong when xt_CONNMARK.h is another file.
#pragma once

#include <string_view>

#include "platform/drives.h"

namespace kwdll {

// The entry that stands for a file named `name` (on disk) on the other side:
// the copy of an office file, or the office file of a copy.
//   lookup: the other side's path as resolved (its last name may be another
//           case of name);
//   own:    the file itself (a DOS path); the names its folder holds tell
//           which entries in another case belong to other files. It is looked
//           up only when the other folder holds such entries.
// The result is name itself when the folder lists it; else an entry in another
// case that no file of own's folder holds under that exact name; else name,
// with lastMissing set: a new file, which on a folder that cannot hold both
// names the copy refuses to create (see TrackedFile::CopyTo).
platform::ResolvedPath CounterpartOf(const platform::ResolvedPath& lookup, std::string_view name,
                                     std::string_view own);

}  // namespace kwdll
