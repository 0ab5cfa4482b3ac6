/*
 * Splits a search pattern after its last separator, or after a bare drive prefix, into folder and
 * name pattern, with "." standing in for an empty folder: "C:*.*" gives "C:." and "*.*".
 */
#include "search_pattern.h"

#include "platform/dos_text.h"

namespace platform::detail {

SearchPattern SplitSearchPattern(std::string_view pattern) {
    size_t cut = pattern.size();
    while (cut > 0 && !IsSeparator(pattern[cut - 1])) --cut;
    if (cut == 0 && HasDrivePrefix(pattern)) cut = 2;
    SearchPattern split{std::string(pattern.substr(0, cut)), pattern.substr(cut)};
    if (split.directory.empty() || (split.directory.size() == 2 && split.directory[1] == ':'))
        split.directory += '.';
    return split;
}

}  // namespace platform::detail
