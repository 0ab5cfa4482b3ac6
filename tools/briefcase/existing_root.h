// A briefcase root argument for the commands that work on the root itself.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace briefcase_cli {

// The root as the library takes it: an existing directory whose DOS path, with
// backslashes throughout (it shows in texts built from it), fits in 79
// characters. Returned NUL-terminated in a writable buffer, as the exports
// change the host's text; nullopt after a message on standard error.
std::optional<std::vector<char>> ExistingRootArgument(const std::string& argument);

}  // namespace briefcase_cli
