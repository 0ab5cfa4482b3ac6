#include "errno_mapping.h"

#include <system_error>

#include "platform/cause.h"

namespace platform {

DosError DosErrorFromErrno(int err) noexcept {
    const DosError error = DosErrorOf(std::error_code(err, std::generic_category()));
    // Every failed host call passes through here or HostCallError: its
    // errno is the cause a caller will be told.
    if (err != 0) NoteCause({error, err});
    return error;
}

std::string SystemErrorText(int system) {
    return std::error_code(system, std::generic_category()).message();
}

}  // namespace platform
