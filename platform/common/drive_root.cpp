// Drive roots as text: the same on every host.
#include "drive_root.h"

#include "platform/drives.h"

namespace platform {

bool IsDriveRoot(const ResolvedPath& path) noexcept {
    // The full DOS form is "X:\" for a root and longer for anything below it.
    return path.dos.size() == 3;
}

std::string detail::DriveHostPath(std::string_view root, std::string_view components) {
    std::string host;
    host.reserve(root.size() + components.size() + 1);
    if (root != "/") host = root;
    host += '/';
    for (char c : components) host += c == '\\' ? '/' : c;
    return host;
}

std::string detail::DriveDosPath(int drive, std::string_view components) {
    std::string dos;
    dos.reserve(3 + components.size());
    dos = {static_cast<char>('A' + drive), ':', '\\'};
    dos += components;
    return dos;
}

}  // namespace platform
