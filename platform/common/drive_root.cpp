// Drive roots as text: the same on every host.
#include "platform/drives.h"

namespace platform {

bool IsDriveRoot(const ResolvedPath& path) noexcept {
    // The full DOS form is "X:\" for a root and longer for anything below it.
    return path.dos.size() == 3;
}

}  // namespace platform
