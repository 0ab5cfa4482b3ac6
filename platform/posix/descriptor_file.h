// Internal: a stream's file access over a POSIX descriptor.
#pragma once

#include <memory>

#include "host_file.h"

namespace platform::detail {

// Owns fd and closes it.
std::unique_ptr<HostFile> DescriptorFile(int fd);

}  // namespace platform::detail
