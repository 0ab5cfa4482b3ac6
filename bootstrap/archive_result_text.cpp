/*
 * Turns platform causes into extraction results and results into numbers and text. FromCause and
 * WriteFailed build a result from a DOS error. Number gives each status a fixed code, and a DOS
 * error its own DOS number. ExtractResultText gives a short phrase for the status, or for the DOS
 * error when the status is kDosError. ExtractResultCause builds a longer sentence from the detail,
 * calls ExtractResultText for the phrase inside it, and adds the system's own text when a system
 * code is present.
 */
#include "bootstrap/extract_result.h"
#include "platform/dos_error.h"

namespace bootstrap {

// No error is success. A full disk gets its own status with the write-failed detail, and every
// other error becomes kDosError. The cause is kept so its text can be shown later.
ExtractResult ExtractResult::FromCause(const platform::Cause& why) noexcept {
    if (why.error == platform::DosError::kNone) return kOk;
    if (why.error == platform::DosError::kDiskFull)
        return ExtractResult(Status::kDiskFull, Detail::kWriteFailed, why);
    return ExtractResult(Status::kDosError, Detail::kNone, why);
}

// A full disk during a write is reported as kDiskFull, the same result FromCause gives. Any other
// write error is a failed chunk with the write-failed detail, and the cause is kept.
ExtractResult ExtractResult::WriteFailed(const platform::Cause& why) noexcept {
    if (why.error == platform::DosError::kDiskFull) return FromCause(why);
    return ExtractResult(Status::kChunkFailed, Detail::kWriteFailed, why);
}

// kDosError leaves the switch through break, so its number comes from the cause's DOS error
// instead of a fixed value.
int16_t ExtractResult::Number() const noexcept {
    switch (status) {
        case Status::kOk:
            return 0;
        case Status::kBadArchiveHeader:
            return 8192;  // 0x2000
        case Status::kBadChunkHeader:
            return 11;
        case Status::kChunkFailed:
            return -1;
        case Status::kCrcMismatch:
            return 8208;  // 0x2010
        case Status::kSizeMismatch:
            return 30;  // 0x1E
        case Status::kDiskFull:
            return 39;
        case Status::kDosError:
            break;
    }
    return static_cast<int16_t>(platform::DosErrorNumber(cause.error));
}

const char* ExtractResultText(const ExtractResult& result) {
    using Status = ExtractResult::Status;
    switch (result.status) {
        case Status::kOk:
            return "success";
        case Status::kBadArchiveHeader:
            return "archive header rejected (not an archive of this kind)";
        case Status::kBadChunkHeader:
            return "chunk header rejected or missing";
        case Status::kChunkFailed:
            return "copying or decoding a chunk failed, or was stopped";
        case Status::kCrcMismatch:
            return "check value does not match";
        case Status::kSizeMismatch:
            return "size does not match";
        case Status::kDiskFull:
            return "disk full";
        case Status::kDosError:
            break;
    }
    // The DOS errors an extraction can end with; any other is named only as a
    // DOS error.
    switch (result.cause.error) {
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
            return platform::DosErrorText(result.cause.error);
        default:
            return "DOS error";
    }
}

// The result is the detail's sentence when the detail has one. Otherwise it is the status phrase
// plus any system text. For example, a read failure becomes "reading the volume failed: " followed
// by the DOS error's phrase and " (text)".
std::string ExtractResultCause(const ExtractResult& result) {
    using Detail = ExtractResult::Detail;
    using Status = ExtractResult::Status;
    // The system's own word, beside DOS's, when it gave one.
    const std::string system = result.cause.system != 0
                                   ? " (" + platform::SystemErrorText(result.cause.system) + ")"
                                   : std::string();
    switch (result.detail) {
        case Detail::kNone:
        case Detail::kStopped:
            break;
        case Detail::kWriteFailed:
            // A write that failed for a full disk has no sentence of its own. It falls to the end
            // and gives "disk full" plus any system text.
            if (result.status == Status::kDiskFull) break;
            return std::string("writing the extracted file failed: ") +
                   ExtractResultText(ExtractResultFromDos(result.cause.error)) + system;
        case Detail::kEndsEarly:
            // Too short for a header may be no archive at all: not called truncated.
            if (result.status == Status::kBadArchiveHeader)
                return std::string(ExtractResultText(result)) + ": the file ends inside it";
            // The same early end reads differently by status: a missing chunk header versus chunk
            // data cut short.
            return result.status == Status::kBadChunkHeader
                       ? "the volume is truncated: it ends where a chunk header should be"
                       : "the volume is truncated: it ends inside a chunk's data";
        case Detail::kReadFailed:
            return std::string("reading the volume failed: ") +
                   ExtractResultText(ExtractResultFromDos(result.cause.error)) + system;
        case Detail::kNoMemory:
            return "not enough memory to copy a chunk";
        case Detail::kPathTooLong:
            return "the path of the next volume is too long";
    }
    // kNone, kStopped and a disk-full write end here. A stop therefore reads as the
    // failed-or-stopped chunk phrase.
    return ExtractResultText(result) + system;
}

}  // namespace bootstrap
