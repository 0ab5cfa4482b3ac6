// Positions inside path texts, for building the bootstrap's working paths.
//
// Both '\' and '/' separate, so the helpers serve DOS paths and the native
// paths of this platform alike. Positions are offsets into the text given.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace bootstrap {

// Just after the last separator; if there is none, just after the last colon;
// otherwise 0.
size_t FileNamePart(std::string_view path);

// The first dot of the file-name part, or path.size() when it has none (dots
// in directory names do not count).
size_t ExtensionPart(std::string_view path);

// True when the file-name part holds '*' or '?'.
bool HasWildcard(std::string_view path);

}  // namespace bootstrap
