// The standard path splitter, without the 8.3 cuts.
#include "platform/path_split.h"

#include "platform/dos_text.h"

namespace platform {

// Leading spaces are dropped and a drive prefix such as "C:" is taken off first. The directory
// keeps its trailing separator.
PathParts SplitPath(std::string_view path) {
    while (!path.empty() && path.front() == ' ') path.remove_prefix(1);
    PathParts parts;
    if (HasDrivePrefix(path)) {
        parts.drive.assign(path.substr(0, 2));
        path.remove_prefix(2);
    }
    const size_t last = path.find_last_of("\\/");
    const size_t nameStart = last == std::string_view::npos ? 0 : last + 1;
    std::string_view name = path.substr(nameStart);
    parts.directory.assign(path.substr(0, nameStart));
    // "." and ".." name folders, so they join the directory and leave the name empty.
    if (name == "." || name == "..") {
        parts.directory.append(name);
        return parts;
    }
    // The last dot splits the name, and the extension keeps its dot. "A.B.TXT" gives "A.B" and
    // ".TXT", while ".PROFILE" gives an empty name.
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) {
        parts.name.assign(name);
    } else {
        parts.name.assign(name.substr(0, dot));
        parts.extension.assign(name.substr(dot));
    }
    return parts;
}

}  // namespace platform
