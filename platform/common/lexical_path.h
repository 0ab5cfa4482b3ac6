// Internal: the lexical rules of DOS paths, shared by every resolution (no
// file system is asked here).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform::detail {

// The lexical form of a DOS path: its drive and its components below the
// root, "\"-joined, with "." and ".." resolved by name. The first `known`
// characters come from the drive's current directory, already in on-disk case.
struct LexicalPath {
    int drive = 0;
    std::string components;
    size_t known = 0;
};

// Appends the components of `rest` (either separator) to `components`
// ("\"-joined names below a root), "." and ".." by name; ".." at the root
// stays there, so no path leaves its drive by name. Returns the shortest
// length `components` had on the way: how much of the start survived.
size_t WalkComponents(std::string_view rest, std::string& components);

// How many components lie beyond the known prefix (each costs a lookup).
size_t UnknownComponents(const LexicalPath& path) noexcept;

}  // namespace platform::detail
