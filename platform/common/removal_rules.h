// Internal: what DOS refuses to remove or delete, decided before the system
// call of either part is made.
#pragma once

#include "platform/dos_error.h"
#include "platform/drives.h"

namespace platform::detail {

// kAccessDenied for a drive's root (removing it would remove the host folder
// behind the letter), then kCurrentDirectory when isCurrent says some drive
// has the directory as its current one (that drive would be left nowhere);
// kNone when DOS goes on to remove it.
DosError RemoveDirectoryRefusal(const ResolvedPath& path, bool (*isCurrent)(const ResolvedPath&));

// kAccessDenied for a directory or a read-only file, decided here rather than
// left to permissions, which do not bind a privileged user; else kNone.
DosError DeleteFileRefusal(bool directory, bool readOnly) noexcept;

}  // namespace platform::detail
