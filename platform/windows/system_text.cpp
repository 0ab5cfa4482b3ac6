#include "system_text.h"

namespace platform::detail {

std::wstring Wide(std::string_view text) {
    if (text.empty()) return {};
    const int size = static_cast<int>(text.size());
    const int length = ::MultiByteToWideChar(CP_ACP, 0, text.data(), size, nullptr, 0);
    std::wstring wide(static_cast<size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_ACP, 0, text.data(), size, wide.data(), length);
    return wide;
}

std::string Narrow(std::wstring_view text) {
    if (text.empty()) return {};
    const int size = static_cast<int>(text.size());
    const int length =
        ::WideCharToMultiByte(CP_ACP, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<size_t>(length), '\0');
    ::WideCharToMultiByte(CP_ACP, 0, text.data(), size, narrow.data(), length, nullptr, nullptr);
    return narrow;
}

uint16_t DosErrorFromWindows(DWORD error) noexcept {
    switch (error) {
        case ERROR_SUCCESS:
            return 0;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            return 80;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return 39;
        case ERROR_DIR_NOT_EMPTY:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
            return 5;
        case ERROR_INVALID_NAME:
        case ERROR_BAD_PATHNAME:
        case ERROR_DIRECTORY:
            return 3;
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY:
            return 8;
        case ERROR_INVALID_DRIVE:
        case ERROR_NOT_READY:
            return 15;
        default:
            break;
    }
    // Below 89 the Windows codes are the DOS error numbers themselves.
    return error < 89 ? static_cast<uint16_t>(error) : 31;
}

}  // namespace platform::detail
