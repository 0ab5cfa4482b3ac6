// Internal: DOS errors for failed host calls where DOS tells apart
// kFileNotFound from kPathNotFound.
#pragma once

#include <cstdint>
#include <string>

#include "platform/cause.h"
#include "platform/dos_error.h"

namespace platform::detail {

// For an ENOENT/ENOTDIR on hostPath: kFileNotFound when its parent is an
// existing directory, kPathNotFound when the parent is missing or not a
// directory.
DosError MissingEntryError(const std::string& hostPath);

// errno to DOS, with ENOENT and ENOTDIR refined by MissingEntryError.
DosError HostCallError(int err, const std::string& hostPath);

// The cause for an object of mode (st_mode) found where a plain file was
// wanted: a directory is the system's EISDIR, anything else a refusal naming
// what it is.
Cause NotPlainFileCause(unsigned mode) noexcept;

}  // namespace platform::detail
