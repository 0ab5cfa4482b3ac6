#include "existing_root.h"

#include <algorithm>
#include <cstdio>

#include "briefcase/path_text.h"
#include "cli_support.h"
#include "platform/attributes.h"
#include "platform/directory.h"

namespace briefcase_cli {

std::optional<std::vector<char>> ExistingRootArgument(const std::string& argument) {
    std::optional<std::string> root = DosPathArgument(argument);
    if (!root) return std::nullopt;
    std::replace(root->begin(), root->end(), '/', '\\');
    if (root->size() > kwdll::kMaxRootLength) {
        std::fprintf(stderr, "briefcase: the briefcase root %s is longer than %zu characters\n",
                     root->c_str(), kwdll::kMaxRootLength);
        return std::nullopt;
    }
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
