/*
 * Turns a DOS error into the wording users know from everyday tools. A few common causes get fixed
 * texts, and file-not-found and path-not-found share one. Any other cause takes the platform's own
 * text, or "error " with its DOS number when the platform has none.
 */
#include "cause_text.h"

namespace briefcase_cli {

std::string CauseText(platform::DosError cause) {
    using platform::DosError;
    switch (cause) {
        case DosError::kNone:
            return {};
        case DosError::kFileNotFound:
        case DosError::kPathNotFound:
            return "No such file or directory";
        case DosError::kAccessDenied:
            return "Permission denied";
        case DosError::kDiskFull:
            return "No space left on device";
        case DosError::kWriteProtect:
            return "Read-only file system";
        case DosError::kTooManyOpenFiles:
            return "Too many open files";
        case DosError::kNotEnoughMemory:
            return "Cannot allocate memory";
        case DosError::kFileExists:
            return "File exists";
        // Every cause not listed above falls through to the platform's text below.
        default:
            break;
    }
    const char* text = platform::DosErrorText(cause);
    return text != nullptr ? text : "error " + std::to_string(platform::DosErrorNumber(cause));
}

}  // namespace briefcase_cli
