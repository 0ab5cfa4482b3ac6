/*
 * Checks that a root or office folder argument, once resolved by BriefcaseRootArgument or
 * TreeDirectoryArgument, names a directory that can be listed. When it cannot, the argument is
 * shown on standard error with its host path and the system's reason. ExistingRootArgument builds
 * on ReadableRootArgument and copies its result into a NUL-terminated buffer.
 */
#include "existing_root.h"

#include <cstdio>

#include "failure_reason.h"
#include "tree_arguments.h"

namespace briefcase_cli {

namespace {

// DirectoryProblem returns empty text for a directory that can be listed; any other text is the
// reason printed after "cannot be read:".
bool Readable(const std::string& dosPath, const char* what) {
    const std::string problem = DirectoryProblem(dosPath);
    if (problem.empty()) return true;
    std::fprintf(stderr, "briefcase: %s %s cannot be read: %s\n", what,
                 WithHostPath(dosPath).c_str(), problem.c_str());
    return false;
}

}  // namespace

std::optional<std::string> ReadableRootArgument(const std::string& argument) {
    std::optional<std::string> root = BriefcaseRootArgument(argument);
    if (!root || !Readable(*root, "the briefcase root")) return std::nullopt;
    return root;
}

std::optional<std::string> ReadableOfficeFolderArgument(const std::string& argument) {
    std::optional<std::string> folder = TreeDirectoryArgument(argument);
    if (!folder || !Readable(*folder, "the office folder")) return std::nullopt;
    return folder;
}

std::optional<std::vector<char>> ExistingRootArgument(const std::string& argument) {
    const std::optional<std::string> root = ReadableRootArgument(argument);
    if (!root) return std::nullopt;
    // The buffer holds the path's characters and then a '\0': "A:\BC" becomes six chars.
    std::vector<char> text(root->begin(), root->end());
    text.push_back('\0');
    return text;
}

}  // namespace briefcase_cli
