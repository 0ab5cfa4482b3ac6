// Host path text under either system's rules, asking no file system: the
// functions of host_path.h are these in the host's own style, and the other
// style is here for tests and for text that names the other system's paths.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// POSIX: '/' separates, "/" is the one root, names compare byte for byte.
// Windows: '\' and '/' separate, each drive ("C:\") or share
// ("\\server\share\") is its own root, names compare without ASCII case.
enum class HostStyle { kPosix, kWindows };

// The style of the system this is built for.
#ifdef _WIN32
inline constexpr HostStyle kHostStyle = HostStyle::kWindows;
#else
inline constexpr HostStyle kHostStyle = HostStyle::kPosix;
#endif

namespace host_text {

// The separator the style writes between components.
char Separator(HostStyle style) noexcept;

// The length of the root that begins path ("/", "C:\", "\\server\share\"),
// or 0 for a relative path.
size_t RootLength(std::string_view path, HostStyle style) noexcept;

bool IsAbsolute(std::string_view path, HostStyle style) noexcept;
bool IsRoot(std::string_view path, HostStyle style) noexcept;

// directory and name joined by one separator.
std::string Join(std::string_view directory, std::string_view name, HostStyle style);

// The directory holding path (the root for the root and for entries in it;
// on POSIX "/" also for a bare name), and its last component (on POSIX a
// trailing '/' is passed over, so "/a/b/" names "b"; the root's is "").
std::string Parent(std::string_view path, HostStyle style);
std::string BaseName(std::string_view path, HostStyle style);

// True when the normalised absolute path inner lies strictly below outer.
bool LiesBelow(std::string_view inner, std::string_view outer, HostStyle style) noexcept;

}  // namespace host_text

}  // namespace platform
