#include "bootstrap/archive.h"
#include "platform/dos_error.h"

namespace bootstrap {

const char* ExtractResultText(int16_t result) {
    switch (result) {
        case kExtractOk:
            return "success";
        case kExtractBadArchiveHeader:
            return "archive header rejected (not an archive of this kind)";
        case kExtractBadChunkHeader:
            return "chunk header rejected or missing";
        case kExtractChunkFailed:
            return "copying or decoding a chunk failed, or was stopped";
        case kExtractCrcMismatch:
            return "check value does not match";
        case kExtractSizeMismatch:
            return "size does not match";
        default:
            break;
    }
    // The DOS errors an extraction can end with; any other number is named
    // only as a DOS error.
    const auto error = static_cast<platform::DosError>(result);
    switch (error) {
        case platform::DosError::kFileNotFound:
        case platform::DosError::kPathNotFound:
        case platform::DosError::kTooManyOpenFiles:
        case platform::DosError::kAccessDenied:
        case platform::DosError::kInvalidHandle:
        case platform::DosError::kNotEnoughMemory:
        case platform::DosError::kInvalidAccessCode:
        case platform::DosError::kWriteProtect:
        case platform::DosError::kGeneralFailure:
        case platform::DosError::kDiskFull:
        case platform::DosError::kFileExists:
        case platform::DosError::kInvalidParameter:
            return platform::DosErrorText(error);
        default:
            return "DOS error";
    }
}

}  // namespace bootstrap
