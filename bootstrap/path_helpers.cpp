/*
 * Locates a path's file name, extension and wildcards by index, never looking into its directory
 * part.
 */
#include "bootstrap/path_helpers.h"

#include "platform/dos_text.h"

namespace bootstrap {

size_t FileNamePart(std::string_view path) {
    size_t separator = path.find_last_of("\\/");
    if (separator != std::string_view::npos) return separator + 1;
    size_t colon = path.find_last_of(':');
    if (colon != std::string_view::npos) return colon + 1;
    return 0;
}

size_t ExtensionPart(std::string_view path) {
    // For "C:\D.X\A.B" this is the dot after A, not the one in D.X; without a dot it is size().
    size_t dot = path.find('.', FileNamePart(path));
    return dot == std::string_view::npos ? path.size() : dot;
}

bool HasWildcard(std::string_view path) {
    return path.find_first_of("*?", FileNamePart(path)) != std::string_view::npos;
}

}  // namespace bootstrap
