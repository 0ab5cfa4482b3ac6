#include "platform/trash.h"
namespace platform {
DosError MoveToTrash(const std::string&, TrashedFile&) {
    return DosError::kAccessDenied;
}
DosError RestoreFromTrash(const TrashedFile&, const std::string&) {
    return DosError::kAccessDenied;
}
}  // namespace platform
