/*
 * Converts text between the system ANSI code page (CP_ACP) and UTF-16 for the wide system calls,
 * and turns Windows error codes into DosError values. Both text conversions ask for the length
 * first and then fill a buffer of that size. LastDosError reads the thread's last error, maps it
 * through DosErrorFromWindows and records it with NoteCause, so callers get the DOS code and the
 * Windows code stays on record. SystemErrorText gives the message std::system_category holds for a
 * code.
 */
#include "system_text.h"

#include <system_error>

#include "platform/cause.h"

namespace platform::detail {

std::wstring Wide(std::string_view text) {
    // Empty input returns early, because a zero-length conversion call reports failure.
    if (text.empty()) return {};
    const int size = static_cast<int>(text.size());
    // The null buffer makes the call return only the needed length. The length is explicit, so no
    // terminating NUL is counted or written. If the conversion fails, length is 0 and the result
    // is empty.
    const int length = ::MultiByteToWideChar(CP_ACP, 0, text.data(), size, nullptr, 0);
    std::wstring wide(static_cast<size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_ACP, 0, text.data(), size, wide.data(), length);
    return wide;
}

std::string Narrow(std::wstring_view text) {
    if (text.empty()) return {};
    const int size = static_cast<int>(text.size());
    // Uses the same two-call pattern as Wide, with no default character.
    const int length =
        ::WideCharToMultiByte(CP_ACP, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<size_t>(length), '\0');
    ::WideCharToMultiByte(CP_ACP, 0, text.data(), size, narrow.data(), length, nullptr, nullptr);
    return narrow;
}

DosError DosErrorFromWindows(DWORD error) noexcept {
    // The switch runs before the range rule, so listed codes under 89 take the mapped meaning
    // instead of passing through by number. For example, ERROR_SHARING_VIOLATION (32) becomes
    // kAccessDenied.
    switch (error) {
        case ERROR_SUCCESS:
            return DosError::kNone;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            return DosError::kFileExists;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return DosError::kDiskFull;
        case ERROR_DIR_NOT_EMPTY:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
            return DosError::kAccessDenied;
        case ERROR_INVALID_NAME:
        case ERROR_BAD_PATHNAME:
        case ERROR_DIRECTORY:
            return DosError::kPathNotFound;
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY:
            return DosError::kNotEnoughMemory;
        case ERROR_INVALID_DRIVE:
        case ERROR_NOT_READY:
            return DosError::kInvalidDrive;
        default:
            break;
    }
    // Below 89 the Windows codes are the DOS error numbers themselves.
    return error < 89 ? static_cast<DosError>(error) : DosError::kGeneralFailure;
}

DosError LastDosError() noexcept {
    const DWORD code = ::GetLastError();
    const DosError error = DosErrorFromWindows(code);
    // Success is not noted, so a stale or clear last error leaves any earlier cause in place.
    if (code != ERROR_SUCCESS) NoteCause({error, static_cast<int>(code)});
    return error;
}

}  // namespace platform::detail

namespace platform {

std::string SystemErrorText(int system) {
    return std::error_code(system, std::system_category()).message();
}

}  // namespace platform
