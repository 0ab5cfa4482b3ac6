#include "platform/dos_error.h"

namespace platform {

DosError DosErrorOf(const std::error_code& error) noexcept {
    if (!error) return DosError::kNone;
    const std::error_condition condition = error.default_error_condition();
    if (condition.category() != std::generic_category()) return DosError::kGeneralFailure;
    switch (static_cast<std::errc>(condition.value())) {
        case std::errc::no_such_file_or_directory:
            return DosError::kFileNotFound;
        case std::errc::not_a_directory:
            return DosError::kPathNotFound;
        case std::errc::too_many_files_open:
        case std::errc::too_many_files_open_in_system:
            return DosError::kTooManyOpenFiles;
        case std::errc::permission_denied:
        case std::errc::operation_not_permitted:
        case std::errc::is_a_directory:
            return DosError::kAccessDenied;
        case std::errc::bad_file_descriptor:
            return DosError::kInvalidHandle;
        case std::errc::not_enough_memory:
            return DosError::kNotEnoughMemory;
        case std::errc::invalid_argument:
            return DosError::kInvalidParameter;
        case std::errc::read_only_file_system:
            return DosError::kWriteProtect;
        case std::errc::no_space_on_device:
            return DosError::kDiskFull;
        case std::errc::file_exists:
            return DosError::kFileExists;
        default:
            return DosError::kGeneralFailure;
    }
}

}  // namespace platform
