/*
 * Reports whether two paths name one file; any filesystem error counts as not the same.
 */
#include "packer/same_file.h"

#include <filesystem>
#include <system_error>

namespace packer {

bool IsSameFile(const std::string& a, const std::string& b) {
    std::error_code ec;
    const bool same = std::filesystem::equivalent(a, b, ec);
    return same && !ec;
}

}  // namespace packer
