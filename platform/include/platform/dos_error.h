// DOS errors, the vocabulary in which file failures are reported upward.
// Every platform call that can fail for a DOS reason returns one; kNone is
// success. The numbers are DOS's own, so callers that put a number into a
// message or across a C boundary convert with DosErrorNumber.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <system_error>

namespace platform {

enum class DosError : uint16_t {
    kNone = 0,
    kFileNotFound = 2,
    kPathNotFound = 3,
    kTooManyOpenFiles = 4,
    kAccessDenied = 5,
    kInvalidHandle = 6,
    kNotEnoughMemory = 8,
    kBadFormat = 11,  // a program the system cannot start
    kInvalidAccessCode = 12,
    kInvalidDrive = 15,
    kCurrentDirectory = 16,  // removing a current directory
    kNoMoreFiles = 18,
    kWriteProtect = 19,
    kGeneralFailure = 31,
    kDiskFull = 39,
    kFileExists = 80,
    kInvalidParameter = 87,
};

constexpr uint16_t DosErrorNumber(DosError error) noexcept {
    return static_cast<uint16_t>(error);
}

// A short lower-case description ("file not found"), or nullptr for kNone and
// for a number that is not one of the errors above.
constexpr const char* DosErrorText(DosError error) noexcept {
    switch (error) {
        case DosError::kNone:
            return nullptr;
        case DosError::kFileNotFound:
            return "file not found";
        case DosError::kPathNotFound:
            return "path not found";
        case DosError::kTooManyOpenFiles:
            return "too many open files";
        case DosError::kAccessDenied:
            return "access denied";
        case DosError::kInvalidHandle:
            return "invalid handle";
        case DosError::kNotEnoughMemory:
            return "not enough memory";
        case DosError::kBadFormat:
            return "invalid format";
        case DosError::kInvalidAccessCode:
            return "invalid access code";
        case DosError::kInvalidDrive:
            return "invalid drive";
        case DosError::kCurrentDirectory:
            return "attempt to remove the current directory";
        case DosError::kNoMoreFiles:
            return "no more files";
        case DosError::kWriteProtect:
            return "write-protected";
        case DosError::kGeneralFailure:
            return "general failure";
        case DosError::kDiskFull:
            return "disk full";
        case DosError::kFileExists:
            return "file exists";
        case DosError::kInvalidParameter:
            return "invalid parameter";
    }
    return nullptr;
}

// "kFileNotFound (2)", or "unnamed (N)" for a number that is not one of the
// errors above; for diagnostics and test failure messages.
std::ostream& operator<<(std::ostream& out, DosError error);

// The DOS error of a system error as the standard library reports it
// (std::filesystem, say): kNone for none, kGeneralFailure for anything
// without a DOS counterpart.
DosError DosErrorOf(const std::error_code& error) noexcept;

}  // namespace platform
