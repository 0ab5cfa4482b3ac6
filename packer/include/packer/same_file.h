// Whether two paths name one existing file, so a writer never truncates its input.
#pragma once

#include <string>

namespace packer {

bool IsSameFile(const std::string& a, const std::string& b);

}  // namespace packer
