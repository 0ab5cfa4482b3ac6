#include <ostream>

#include "bootstrap/archive.h"
#include "platform/dos_error.h"

namespace bootstrap {

namespace {

// The result's own name; nullptr for a DOS error passed through. The numbers
// a result shares with a DOS error (11, 30, 39) are named as results, as
// ExtractResultText names them.
const char* ExtractResultName(ExtractResult result) {
    switch (result) {
        case ExtractResult::kOk:
            return "kOk";
        case ExtractResult::kBadArchiveHeader:
            return "kBadArchiveHeader";
        case ExtractResult::kBadChunkHeader:
            return "kBadChunkHeader";
        case ExtractResult::kChunkFailed:
            return "kChunkFailed";
        case ExtractResult::kCrcMismatch:
            return "kCrcMismatch";
        case ExtractResult::kSizeMismatch:
            return "kSizeMismatch";
        case ExtractResult::kDiskFull:
            return "kDiskFull";
    }
    return nullptr;
}

}  // namespace

std::ostream& operator<<(std::ostream& out, ExtractResult result) {
    const int16_t number = ExtractResultNumber(result);
    if (const char* name = ExtractResultName(result)) return out << name << " (" << number << ")";
    if (number > 0) return out << "DOS " << static_cast<platform::DosError>(number);
    return out << "unnamed (" << number << ")";
}

}  // namespace bootstrap
