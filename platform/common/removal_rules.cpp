// The refusals of remove-directory and delete-file, the same on every host.
#include "removal_rules.h"

namespace platform::detail {

DosError RemoveDirectoryRefusal(const ResolvedPath& path, bool (*isCurrent)(const ResolvedPath&)) {
    if (IsDriveRoot(path)) return DosError::kAccessDenied;
    if (isCurrent(path)) return DosError::kCurrentDirectory;
    return DosError::kNone;
}

DosError DeleteFileRefusal(bool directory, bool readOnly) noexcept {
    return directory || readOnly ? DosError::kAccessDenied : DosError::kNone;
}

}  // namespace platform::detail
