// Internal: a stream over a descriptor opened elsewhere in the platform.
#pragma once

#include <memory>

#include "platform/stream.h"

namespace platform::detail {

// A binary stream for reading and writing over fd, a file just created empty.
// The stream owns fd and closes it.
std::unique_ptr<Stream> StreamOnNewFile(int fd);

}  // namespace platform::detail
