// The DOS rules for path text that every layer shares: case folds for ASCII
// letters only (never by locale), '\' and '/' both separate, and "X:" names a
// drive.
#pragma once

#include <string>
#include <string_view>

namespace platform {

constexpr char AsciiUpper(char c) noexcept {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

inline std::string AsciiUpper(std::string text) {
    for (char& c : text) c = AsciiUpper(c);
    return text;
}

constexpr bool EqualIgnoringCase(std::string_view a, std::string_view b) noexcept {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
    return true;
}

constexpr bool IsSeparator(char c) noexcept {
    return c == '\\' || c == '/';
}

// The drive number of a letter in either case (A is 0), or -1.
constexpr int DriveIndex(char letter) noexcept {
    const char upper = AsciiUpper(letter);
    return (upper >= 'A' && upper <= 'Z') ? upper - 'A' : -1;
}

// Any character before a colon: the form the DOS calls take as a drive.
constexpr bool HasDrivePrefix(std::string_view path) noexcept {
    return path.size() >= 2 && path[1] == ':';
}

// A drive prefix whose first character is a letter.
constexpr bool HasDriveLetter(std::string_view path) noexcept {
    return HasDrivePrefix(path) && DriveIndex(path[0]) >= 0;
}

}  // namespace platform
