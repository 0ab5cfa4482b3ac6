/*
 * Prints a result for logs and tests. A named status prints as its enumerator name and number, for
 * example "kCrcMismatch (8208)". A DOS error prints as "DOS " followed by its error.
 */
#include <ostream>

#include "bootstrap/extract_result.h"
#include "platform/dos_error.h"

namespace bootstrap {

namespace {

// The status's own name; nullptr for a DOS error.
const char* StatusName(ExtractResult::Status status) {
    using Status = ExtractResult::Status;
    switch (status) {
        case Status::kOk:
            return "kOk";
        case Status::kBadArchiveHeader:
            return "kBadArchiveHeader";
        case Status::kBadChunkHeader:
            return "kBadChunkHeader";
        case Status::kChunkFailed:
            return "kChunkFailed";
        case Status::kCrcMismatch:
            return "kCrcMismatch";
        case Status::kSizeMismatch:
            return "kSizeMismatch";
        case Status::kDiskFull:
            return "kDiskFull";
        case Status::kDosError:
            break;
    }
    return nullptr;
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const ExtractResult& result) {
    // StatusName gives nullptr only for kDosError, and that case falls through to the DOS error
    // form.
    if (const char* name = StatusName(result.status))
        return out << name << " (" << result.Number() << ")";
    return out << "DOS " << result.cause.error;
}

}  // namespace bootstrap
