/*
 * Lets a DosError be written to an ostream as its enumerator name followed by its number in
 * parentheses, as in "kFileNotFound (n)" with n from DosErrorNumber.
 */
#include <ostream>

#include "platform/dos_error.h"

namespace platform {

namespace {

// Returns the enumerator's own spelling; the switch has no default case, so a compiler warning can
// flag an enumerator left out of it.
const char* DosErrorName(DosError error) {
    switch (error) {
        case DosError::kNone:
            return "kNone";
        case DosError::kFileNotFound:
            return "kFileNotFound";
        case DosError::kPathNotFound:
            return "kPathNotFound";
        case DosError::kTooManyOpenFiles:
            return "kTooManyOpenFiles";
        case DosError::kAccessDenied:
            return "kAccessDenied";
        case DosError::kInvalidHandle:
            return "kInvalidHandle";
        case DosError::kNotEnoughMemory:
            return "kNotEnoughMemory";
        case DosError::kBadFormat:
            return "kBadFormat";
        case DosError::kInvalidAccessCode:
            return "kInvalidAccessCode";
        case DosError::kInvalidDrive:
            return "kInvalidDrive";
        case DosError::kCurrentDirectory:
            return "kCurrentDirectory";
        case DosError::kNoMoreFiles:
            return "kNoMoreFiles";
        case DosError::kWriteProtect:
            return "kWriteProtect";
        case DosError::kGeneralFailure:
            return "kGeneralFailure";
        case DosError::kDiskFull:
            return "kDiskFull";
        case DosError::kFileExists:
            return "kFileExists";
        case DosError::kInvalidParameter:
            return "kInvalidParameter";
    }
    // Reached only by a value outside the listed enumerators, such as one cast from a raw number.
    return "unnamed";
}

}  // namespace

std::ostream& operator<<(std::ostream& out, DosError error) {
    // The number is printed even for an unnamed value, so the output still shows what the value
    // holds.
    return out << DosErrorName(error) << " (" << DosErrorNumber(error) << ")";
}

}  // namespace platform
