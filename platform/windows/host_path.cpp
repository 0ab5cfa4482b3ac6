// Host paths on Windows where the system is asked: the working folder of a
// relative path, the code page of 8-bit names. The text alone is in
// common/host_path.cpp.
#include "platform/host_path.h"

#include "win32.h"

#include <vector>

#include "lexical_path.h"
#include "platform/dos_text.h"
#include "platform/host_path_text.h"
#include "system_text.h"

namespace platform {

std::string HostFullForm(std::string_view path) {
    std::string text(path);
    if (host_text::RootLength(text, kHostStyle) == 0) {
        // Relative (or drive-relative): the system supplies the working folder.
        const std::wstring wide = detail::Wide(text.empty() ? "." : text);
        std::vector<wchar_t> full(::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr) + 1);
        const DWORD length =
            ::GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (length > 0 && length < full.size())
            text = detail::Narrow(std::wstring_view(full.data(), length));
    }
    const size_t root = host_text::RootLength(text, kHostStyle);
    std::string full(text.substr(0, root));
    for (char& c : full)
        if (c == '/') c = '\\';
    std::string components;
    detail::WalkComponents(std::string_view(text).substr(root), components);
    full += components;
    return full;
}

std::string HostPathInUtf8(std::string_view path) {
    const std::wstring wide = detail::Wide(path);
    if (wide.empty()) return {};
    const int size = static_cast<int>(wide.size());
    const int length =
        ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<size_t>(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), length, nullptr, nullptr);
    return utf8;
}

}  // namespace platform
