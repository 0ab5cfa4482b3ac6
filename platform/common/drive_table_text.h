// Internal: host-path text rules of the drive table, shared by the system
// parts (roots are compared as text; the system part resolves links).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform::detail {

// Removes repeated and trailing '/' ("/srv//data/" -> "/srv/data").
std::string NormaliseRoot(std::string_view dir);

// Length of root when it holds path (equal or followed by '/'), else 0.
size_t RootHolds(std::string_view root, std::string_view path);

// The DOS tail ("WORK\SUB") of what follows a root in a host path ("/work/sub").
std::string DosTailOfHostRest(std::string_view rest);

}  // namespace platform::detail
