// Internal: errno values as DOS error numbers.
#pragma once

#include <cstdint>

#include "platform/dos_error.h"

namespace platform {

// Maps an errno value to its DOS error number (0 for 0, 31 for anything unlisted).
uint16_t DosErrorFromErrno(int err) noexcept;

}  // namespace platform
