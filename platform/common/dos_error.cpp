/*
 * Maps a standard error code to a DOS error number through its portable generic condition, so
 * host-specific codes fold into the few DOS numbers the switch lists.
 */
#include "platform/dos_error.h"

namespace platform {

uint16_t DosErrorOf(const std::error_code& error) noexcept {
    // A clear code means success, reported as 0.
    if (!error) return 0;
    const std::error_condition condition = error.default_error_condition();
    // Conditions with no generic (errno-style) equivalent, like every unlisted errc below, fall
    // back to general failure.
    if (condition.category() != std::generic_category()) return kDosGeneralFailure;
    switch (static_cast<std::errc>(condition.value())) {
        case std::errc::no_such_file_or_directory:
            return kDosFileNotFound;
        case std::errc::not_a_directory:
            return kDosPathNotFound;
        case std::errc::too_many_files_open:
        case std::errc::too_many_files_open_in_system:
            return kDosTooManyOpenFiles;
        case std::errc::permission_denied:
        case std::errc::operation_not_permitted:
        // A directory in the way is grouped with the permission errors, so DOS sees access denied.
        case std::errc::is_a_directory:
            return kDosAccessDenied;
        case std::errc::bad_file_descriptor:
            return kDosInvalidHandle;
        case std::errc::not_enough_memory:
            return kDosNotEnoughMemory;
        case std::errc::invalid_argument:
            return kDosInvalidParameter;
        case std::errc::read_only_file_system:
            return kDosWriteProtect;
        case std::errc::no_space_on_device:
            return kDosDiskFull;
        case std::errc::file_exists:
            return kDosFileExists;
        default:
            return kDosGeneralFailure;
    }
}

}  // namespace platform
