// Internal: DOS errors for failed host calls where DOS tells apart
// kFileNotFound from kPathNotFound.
#pragma once

#include <cstdint>
#include <string>

#include "platform/dos_error.h"

namespace platform::detail {

// For an ENOENT/ENOTDIR on hostPath: kFileNotFound when its parent is an
// existing directory, kPathNotFound when the parent is missing or not a
// directory.
DosError MissingEntryError(const std::string& hostPath);

// errno to DOS, with ENOENT and ENOTDIR refined by MissingEntryError.
DosError HostCallError(int err, const std::string& hostPath);

}  // namespace platform::detail
