// A briefcase root argument for the commands that work on the root itself.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace briefcase_cli {

// BriefcaseRootArgument that must also name an existing directory. Returned
// NUL-terminated in a writable buffer, as the library may change the host's
// text; nullopt after a message on standard error.
std::optional<std::vector<char>> ExistingRootArgument(const std::string& argument);

}  // namespace briefcase_cli
