/*
 * Picks the entry on the other side that stands for a file: its exact name when listed, else a
 * variant differing only in case that own's folder does not hold, else the name marked missing.
 */
#include "case_match.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/name_case.h"

namespace kwdll {

platform::ResolvedPath CounterpartOf(const platform::ResolvedPath& lookup, std::string_view name,
                                     std::string_view own) {
    // The lookup already found no such name, so the name as written is a new file.
    if (lookup.lastMissing) return platform::WithLastName(lookup, name, true);
    const platform::ResolvedPath exact = platform::WithLastName(lookup, name, false);
    if (platform::ListedExactly(exact)) return exact;
    const std::vector<std::string> theirs = platform::NamesAlikeInCase(exact);
    if (!theirs.empty()) {
        const std::optional<platform::ResolvedPath> ownPath = platform::ResolvePath(own);
        const std::vector<std::string> ours =
            ownPath ? platform::NamesAlikeInCase(*ownPath) : std::vector<std::string>{};
        for (const std::string& other : theirs) {
            // A variant that own's folder also holds belongs to another file there, so it is
            // skipped.
            if (other != name && !std::binary_search(ours.begin(), ours.end(), other))
                return platform::WithLastName(lookup, other, false);
        }
    }
    return platform::WithLastName(lookup, name, true);
}

}  // namespace kwdll
