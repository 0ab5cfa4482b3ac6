// Limits and small helpers for the library's path texts.
#pragma once

#include <cstddef>
#include <string>

namespace kwdll {

// A briefcase root holds at most 79 characters; paths built inside operations
// at most 255. Longer texts are refused, never cut.
inline constexpr size_t kMaxRootLength = 79;
inline constexpr size_t kMaxPathLength = 255;

// If the text ends in a backslash, removes that one backslash ("A:\" becomes
// "A:"). Returns the same text.
char* DropTrailingBackslash(char* text) noexcept;
std::string& DropTrailingBackslash(std::string& text);

}  // namespace kwdll
