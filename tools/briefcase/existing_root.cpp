#include "existing_root.h"

#include <cstdio>

#include "platform/attributes.h"
#include "platform/directory.h"
#include "tree_arguments.h"

namespace briefcase_cli {

std::optional<std::vector<char>> ExistingRootArgument(const std::string& argument) {
    const std::optional<std::string> root = BriefcaseRootArgument(argument);
    if (!root) return std::nullopt;
    uint8_t attributes = 0;
    if (platform::GetAttributes(*root, attributes) != 0 ||
        (attributes & platform::kAttrDirectory) == 0) {
        std::fprintf(stderr, "briefcase: the briefcase root %s is not a directory\n",
                     root->c_str());
        return std::nullopt;
    }
    std::vector<char> text(root->begin(), root->end());
    text.push_back('\0');
    return text;
}

}  // namespace briefcase_cli
