// DOS wildcard matching: '*' any run, '?' one character, ASCII case folded.
#include "platform/directory.h"
#include "platform/dos_text.h"

namespace platform {

namespace {

// Classic glob with backtracking to the last '*': linear in practice, never
// worse than pattern x name.
bool Glob(std::string_view pattern, std::string_view name) noexcept {
    size_t p = 0;
    size_t n = 0;
    size_t starP = std::string_view::npos;
    size_t starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() &&
                   (pattern[p] == '?' || AsciiUpper(pattern[p]) == AsciiUpper(name[n]))) {
            ++p;
            ++n;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

}  // namespace

bool MatchesWildcard(std::string_view pattern, std::string_view name) noexcept {
    if (Glob(pattern, name)) return true;
    if (name.find('.') != std::string_view::npos) return false;
    // A name without an extension meets an extension of ".*" or "." as an
    // empty one: "*.*" and "REPORT.*" match "README", "REPORT." matches "REPORT".
    if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*")
        return Glob(pattern.substr(0, pattern.size() - 2), name);
    if (pattern.size() >= 2 && pattern.back() == '.' && pattern != "..")
        return Glob(pattern.substr(0, pattern.size() - 1), name);
    return false;
}

}  // namespace platform
