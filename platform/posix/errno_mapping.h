// Internal: errno values as DOS errors.
#pragma once

#include <cstdint>

#include "platform/dos_error.h"

namespace platform {

// Maps an errno value to its DOS error (kNone for 0, kGeneralFailure for anything unlisted).
DosError DosErrorFromErrno(int err) noexcept;

}  // namespace platform
