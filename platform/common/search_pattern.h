// Internal: a directory search's pattern as its folder and its name pattern.
#pragma once

#include <string>
#include <string_view>

namespace platform::detail {

struct SearchPattern {
    std::string directory;  // "C:\DIR\", "C:." for "C:*.*", "." for "*.*"
    std::string_view name;  // "*.TXT": a view into the pattern split
};

SearchPattern SplitSearchPattern(std::string_view pattern);

}  // namespace platform::detail
