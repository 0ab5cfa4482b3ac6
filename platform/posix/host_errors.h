// Internal: DOS error numbers for failed host calls where DOS tells apart
// "file not found" (2) from "path not found" (3).
#pragma once

#include <cstdint>
#include <string>

#include "platform/dos_error.h"

namespace platform::detail {

// For an ENOENT/ENOTDIR on hostPath: 2 when its parent is an existing
// directory, 3 when the parent is missing or not a directory.
DosError MissingEntryError(const std::string& hostPath);

// errno to DOS, with ENOENT and ENOTDIR refined by MissingEntryError.
DosError HostCallError(int err, const std::string& hostPath);

}  // namespace platform::detail
