// How an extraction, or one step of it, ended: a status of its own, the cause
// the system gave, what else is known, and the volume it happened in. The
// DOS-style number that messages and C-shaped boundaries show is made from it
// once (Number); the statuses never share that number's space.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

#include "platform/cause.h"

namespace bootstrap {

class ExtractResult {
  public:
    enum class Status : uint8_t {
        kOk,
        kBadArchiveHeader,  // output not touched
        kBadChunkHeader,    // also a volume ending in or in place of a header
        kChunkFailed,       // copy/decode failed or was stopped
        kCrcMismatch,       // tested before the size
        kSizeMismatch,
        kDiskFull,  // a write stored less than given
        kDosError,  // a file operation failed: cause.error says which
    };

    // What a status alone does not say.
    enum class Detail : uint8_t {
        kNone,
        kEndsEarly,    // the volume ends before the header or data it was to hold
        kStopped,      // the callback answered 0
        kReadFailed,   // reading the volume failed: cause says why
        kWriteFailed,  // writing the output failed: cause says why
        kNoMemory,     // no buffer for the copy
        kPathTooLong,  // no room to name the next volume
    };

    // The results by status, for comparisons: kOk, kBadArchiveHeader, ...
    static const ExtractResult kOk;
    static const ExtractResult kBadArchiveHeader;
    static const ExtractResult kBadChunkHeader;
    static const ExtractResult kChunkFailed;
    static const ExtractResult kCrcMismatch;
    static const ExtractResult kSizeMismatch;
    static const ExtractResult kDiskFull;

    constexpr ExtractResult() noexcept = default;
    constexpr explicit ExtractResult(Status code, Detail more = Detail::kNone,
                                     const platform::Cause& why = {}) noexcept
        : status(code), detail(more), cause(why) {}

    // A failed file operation; a full disk is named as such, kNone is kOk.
    static ExtractResult FromCause(const platform::Cause& why) noexcept;
    // A write of extracted bytes that failed: kDiskFull, or kChunkFailed.
    static ExtractResult WriteFailed(const platform::Cause& why) noexcept;

    // The same result, found in the given volume (0 the first volume file).
    ExtractResult InVolume(uint16_t index) const noexcept {
        ExtractResult result = *this;
        result.volume = index;
        return result;
    }

    bool Ok() const noexcept { return status == Status::kOk; }

    // The number callers have always seen: 0, 8192, 11, -1, 8208, 30, 39, or
    // the DOS error's own number.
    int16_t Number() const noexcept;

    // Equal in status, and for a DOS error in the error (the detail, the
    // system's word and the volume are what is known beside it).
    friend bool operator==(const ExtractResult& a, const ExtractResult& b) noexcept {
        return a.status == b.status &&
               (a.status != Status::kDosError || a.cause.error == b.cause.error);
    }

    Status status = Status::kOk;
    Detail detail = Detail::kNone;
    platform::Cause cause;
    uint16_t volume = 0;  // volume changes made before it ended
};

inline const ExtractResult ExtractResult::kOk{Status::kOk};
inline const ExtractResult ExtractResult::kBadArchiveHeader{Status::kBadArchiveHeader};
inline const ExtractResult ExtractResult::kBadChunkHeader{Status::kBadChunkHeader};
inline const ExtractResult ExtractResult::kChunkFailed{Status::kChunkFailed};
inline const ExtractResult ExtractResult::kCrcMismatch{Status::kCrcMismatch};
inline const ExtractResult ExtractResult::kSizeMismatch{Status::kSizeMismatch};
inline const ExtractResult ExtractResult::kDiskFull{Status::kDiskFull};

inline ExtractResult ExtractResultFromDos(platform::DosError error) noexcept {
    return ExtractResult::FromCause(platform::Cause(error, 0));
}

// The number of a result, for texts that show it and for C-shaped boundaries.
inline int16_t ExtractResultNumber(const ExtractResult& result) noexcept {
    return result.Number();
}

// A short English description of the status, for messages ("check value does
// not match").
const char* ExtractResultText(const ExtractResult& result);

// The status's description with what else is known: a truncated volume says
// so, a failed read or write gives the system's word ("the volume is
// truncated: it ends inside a chunk's data").
std::string ExtractResultCause(const ExtractResult& result);

// "kCrcMismatch (8208)", or the DOS error's name for a file operation; for
// diagnostics and test failure messages.
std::ostream& operator<<(std::ostream& out, const ExtractResult& result);

}  // namespace bootstrap
