// The full DOS form of a path from its text and the current directories alone.
#include <string>

#include "lexical_path.h"
#include "platform/dos_text.h"
#include "platform/drives.h"

namespace platform {

std::optional<std::string> FullPath(std::string_view path) {
    if (path.empty() || path.find('\0') != std::string_view::npos) return std::nullopt;
    char letter = 0;
    std::string_view rest = path;
    if (HasDrivePrefix(path)) {
        letter = path[0];
        if (DriveIndex(letter) < 0) return std::nullopt;
        rest.remove_prefix(2);
    }

    std::string full;
    if (rest.empty() || !IsSeparator(rest.front())) {
        // Relative to a drive's current directory: only then is the drive
        // table asked, so an absolute path needs no mapped drive.
        const int drive = letter != 0 ? DriveIndex(letter) : GetCurrentDrive();
        std::optional<std::string> current = GetCurrentDirectory(drive);
        if (!current) return std::nullopt;
        full = std::move(*current);
    } else {
        full = {letter != 0 ? letter : static_cast<char>('A' + GetCurrentDrive()), ':', '\\'};
    }
    if (letter != 0) full[0] = letter;  // the letter keeps the case given

    std::string components = full.substr(3);
    detail::WalkComponents(rest, components);
    full.resize(3);
    full += components;
    return full;
}

}  // namespace platform
