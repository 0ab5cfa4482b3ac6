// Directory arguments that must name existing, readable directories: the
// briefcase root of the commands that work on the root itself, and the office
// folder of add-tree. A missing or unreadable one is named with the system's
// reason on standard error, so that a typo never reads as "0 files".
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace briefcase_cli {

// BriefcaseRootArgument that must also name a directory that can be listed.
std::optional<std::string> ReadableRootArgument(const std::string& argument);

// TreeDirectoryArgument for an office folder that must exist and be readable.
std::optional<std::string> ReadableOfficeFolderArgument(const std::string& argument);

// ReadableRootArgument, returned NUL-terminated in a writable buffer, as the
// library may change the host's text.
std::optional<std::vector<char>> ExistingRootArgument(const std::string& argument);

}  // namespace briefcase_cli
