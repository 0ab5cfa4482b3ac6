/*
 * Applies the lexical rules of DOS paths without asking any file system. WalkComponents folds path
 * text into "\"-joined components. UnknownComponents counts how many of those components lie past
 * the part already known from a current directory.
 */
#include "lexical_path.h"

#include <algorithm>

#include "platform/dos_text.h"

namespace platform::detail {

size_t WalkComponents(std::string_view rest, std::string& components) {
    size_t shortest = components.size();
    while (!rest.empty()) {
        size_t end = 0;
        while (end < rest.size() && !IsSeparator(rest[end])) ++end;
        const std::string_view piece = rest.substr(0, end);
        // Drops the separator along with the piece, so runs like "a//b" yield an empty piece that
        // is skipped.
        rest.remove_prefix(end < rest.size() ? end + 1 : end);
        if (piece.empty() || piece == ".") continue;
        if (piece == "..") {
            const size_t cut = components.rfind('\\');
            // At the root components is empty, rfind gives npos and it stays empty. Example: "A\B"
            // walked with "..\..\C" passes "A" and "" to end as "C", returning 0.
            components.resize(cut == std::string::npos ? 0 : cut);
            shortest = std::min(shortest, components.size());
            continue;
        }
        if (!components.empty()) components += '\\';
        components += piece;
    }
    return shortest;
}

size_t UnknownComponents(const LexicalPath& path) noexcept {
    const std::string& components = path.components;
    if (path.known >= components.size()) return 0;
    // With known 0 the first component has no backslash before it, so it is counted here. Each
    // backslash from known on marks one more: "A\B\C" with known 0 gives 3.
    size_t count = path.known == 0 ? 1 : 0;
    for (size_t i = path.known; i < components.size(); ++i) count += components[i] == '\\';
    return count;
}

}  // namespace platform::detail
