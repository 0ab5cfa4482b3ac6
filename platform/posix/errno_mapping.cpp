#include "errno_mapping.h"

#include <system_error>

namespace platform {

uint16_t DosErrorFromErrno(int err) noexcept {
    return DosErrorOf(std::error_code(err, std::generic_category()));
}

}  // namespace platform
