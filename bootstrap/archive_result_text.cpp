#include "bootstrap/archive.h"
#include "platform/dos_error.h"

namespace bootstrap {

const char* ExtractResultText(ExtractResult result) {
    switch (result) {
        case ExtractResult::kOk:
            return "success";
        case ExtractResult::kBadArchiveHeader:
            return "archive header rejected (not an archive of this kind)";
        case ExtractResult::kBadChunkHeader:
            return "chunk header rejected or missing";
        case ExtractResult::kChunkFailed:
            return "copying or decoding a chunk failed, or was stopped";
        case ExtractResult::kCrcMismatch:
            return "check value does not match";
        case ExtractResult::kSizeMismatch:
            return "size does not match";
        case ExtractResult::kDiskFull:  // named by the DOS error of the same number
        default:
            break;
    }
    // The DOS errors an extraction can end with; any other number is named
    // only as a DOS error.
    const auto error = static_cast<platform::DosError>(ExtractResultNumber(result));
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
