// Whether two paths name one file (a hard link, a link inside the drive,
// another spelling): such a pair must never be copied onto itself.
#pragma once

#include "platform/drives.h"

namespace kwdll {

// False when either cannot be reached.
bool NameOneFile(const platform::ResolvedPath& first, const platform::ResolvedPath& second);

}  // namespace kwdll
