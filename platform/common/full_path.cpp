// The full DOS form of a path from its text and the current directories alone.
#include <string>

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

    // "." and ".." by name; ".." at the root stays there.
    while (!rest.empty()) {
        size_t end = 0;
        while (end < rest.size() && !IsSeparator(rest[end])) ++end;
        const std::string_view piece = rest.substr(0, end);
        rest.remove_prefix(end < rest.size() ? end + 1 : end);
        if (piece.empty() || piece == ".") continue;
        if (piece == "..") {
            const size_t cut = full.rfind('\\');
            full.resize(cut <= 2 ? 3 : cut);
            continue;
        }
        if (full.size() > 3) full += '\\';
        full += piece;
    }
    return full;
}

}  // namespace platform
