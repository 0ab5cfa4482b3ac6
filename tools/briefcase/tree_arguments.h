// Directory arguments of the tree commands (add-tree, count, cleanup, status):
// the library wants full DOS paths with an upper-case drive letter and no
// trailing backslash, so arguments are resolved to that form first.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace briefcase_cli {

// A DOS or host path as a full DOS directory path ("C:\WORK"; a drive's root
// as "C:"). nullopt, with a message, when it lies on no mapped drive or is too
// long for the library.
std::optional<std::string> TreeDirectoryArgument(std::string_view argument);

// The same for a briefcase root, which must also fit the library's 79
// characters and cannot be a drive's root. A host folder gets a drive letter
// for its parent (BriefcaseRootOnDrive), so the root is a drive and one
// directory, as the layout requires.
std::optional<std::string> BriefcaseRootArgument(std::string_view argument);

}  // namespace briefcase_cli
