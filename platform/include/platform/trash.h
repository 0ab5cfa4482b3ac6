// Placeholder until the trash lands.
#pragma once
#include <string>
#include "platform/dos_error.h"
namespace platform {
struct TrashedFile {
    std::string hostPath;
    std::string infoPath;
};
DosError MoveToTrash(const std::string& hostPath, TrashedFile& trashed);
DosError RestoreFromTrash(const TrashedFile& trashed, const std::string& hostPath);
}  // namespace platform
