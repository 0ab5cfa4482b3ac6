/*
 * Maps a POSIX errno value to a DOS error code: 0 gives 0, and any value not listed here gives
 * general failure.
 */
#include "platform/dos_error.h"

#include <cerrno>

namespace platform {

uint16_t DosErrorFromErrno(int err) noexcept {
    switch (err) {
        case 0:
            return 0;
        case ENOENT:
            return kDosFileNotFound;
        case ENOTDIR:
            return kDosPathNotFound;
        case EMFILE:
        case ENFILE:
            return kDosTooManyOpenFiles;
        // EPERM and EISDIR both join EACCES as access denied, so a directory opened as a file
        // reads as access denied.
        case EACCES:
        case EPERM:
        case EISDIR:
            return kDosAccessDenied;
        case EBADF:
            return kDosInvalidHandle;
        case ENOMEM:
            return kDosNotEnoughMemory;
        case EINVAL:
            return kDosInvalidParameter;
        case EROFS:
            return kDosWriteProtect;
        case ENOSPC:
            return kDosDiskFull;
        case EEXIST:
            return kDosFileExists;
        default:
            return kDosGeneralFailure;
    }
}

}  // namespace platform
