/*
 * Removes at most one trailing backslash in place, for C strings and std::string, and returns the
 * same text.
 */
#include "briefcase/common/path_text.h"

#include <cstring>

namespace kwdll {

char* DropTrailingBackslash(char* text) noexcept {
    if (text == nullptr) return text;
    const size_t length = std::strlen(text);
    // Only one backslash is removed, so "A\\" becomes "A\".
    if (length > 0 && text[length - 1] == '\\') text[length - 1] = '\0';
    return text;
}

std::string& DropTrailingBackslash(std::string& text) {
    if (!text.empty() && text.back() == '\\') text.pop_back();
    return text;
}

}  // namespace kwdll
