// Host paths as text, for the layers above platform that name host files
// directly (the bootstrap's checks, the tree walk's own-briefcase rule). No
// file system is asked except where said.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The separator the host writes between components.
char HostSeparator() noexcept;

bool IsAbsoluteHostPath(std::string_view path) noexcept;

// True when path is the host's root (a normalised absolute path).
bool IsHostRoot(std::string_view path) noexcept;

// directory and name joined by one separator.
std::string HostJoin(std::string_view directory, std::string_view name);

// The directory holding a normalised absolute path (the root for the root
// and for entries in it), and its last component (on POSIX a trailing '/'
// is passed over, so "/a/b/" names "b"; the root's is "").
std::string HostParent(std::string_view path);
std::string HostBaseName(std::string_view path);

// True when the normalised absolute path inner lies strictly below outer.
bool HostPathLiesBelow(std::string_view inner, std::string_view outer) noexcept;

// The absolute, normalised form of a host path: a relative one is taken from
// the process's working directory; either '\' or '/' separates (DOS callers
// write both); no empty, "." or ".." components (".." at the root stays
// there); no trailing separator but the root's.
std::string HostFullForm(std::string_view path);

// The host path in UTF-8, for libraries that take file names so (SQLite):
// unchanged where host paths are bytes (POSIX), converted from the system
// code page the 8-bit paths are in on Windows.
std::string HostPathInUtf8(std::string_view path);

}  // namespace platform
