// Host paths on Windows: '\'-separated ('/' accepted), each drive ("C:\") or
// share ("\\server\share\") its own root.
#include "platform/host_path.h"

#include "win32.h"

#include <vector>

#include "lexical_path.h"
#include "platform/dos_text.h"
#include "system_text.h"

namespace platform {

namespace {

// The length of the root that begins path ("C:\" or "\\server\share\"), or 0.
size_t RootLength(std::string_view path) noexcept {
    if (path.size() >= 3 && path[1] == ':' && IsSeparator(path[2])) return 3;
    if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
        size_t at = 2;
        for (int part = 0; part < 2; ++part) {
            while (at < path.size() && !IsSeparator(path[at])) ++at;
            if (at < path.size()) ++at;
        }
        return at;
    }
    return 0;
}

size_t LastSeparator(std::string_view path) noexcept {
    return path.find_last_of("\\/");
}

}  // namespace

char HostSeparator() noexcept {
    return '\\';
}

bool IsAbsoluteHostPath(std::string_view path) noexcept {
    return RootLength(path) != 0;
}

bool IsHostRoot(std::string_view path) noexcept {
    const size_t root = RootLength(path);
    return root != 0 && root == path.size();
}

std::string HostJoin(std::string_view directory, std::string_view name) {
    std::string joined(directory);
    if (joined.empty() || !IsSeparator(joined.back())) joined += '\\';
    joined += name;
    return joined;
}

std::string HostParent(std::string_view path) {
    const size_t root = RootLength(path);
    const size_t slash = LastSeparator(path);
    if (slash == std::string_view::npos || slash + 1 <= root)
        return std::string(path.substr(0, root));
    return std::string(path.substr(0, slash));
}

std::string HostBaseName(std::string_view path) {
    const size_t slash = LastSeparator(path);
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

bool HostPathLiesBelow(std::string_view inner, std::string_view outer) noexcept {
    // Names compare without case, as the file systems of Windows do.
    if (inner.size() <= outer.size()) return false;
    for (size_t i = 0; i < outer.size(); ++i) {
        const char a = inner[i], b = outer[i];
        if (IsSeparator(a) && IsSeparator(b)) continue;
        if (AsciiUpper(a) != AsciiUpper(b)) return false;
    }
    return IsHostRoot(outer) || IsSeparator(inner[outer.size()]);
}

std::string HostFullForm(std::string_view path) {
    std::string text(path);
    if (RootLength(text) == 0) {
        // Relative (or drive-relative): the system supplies the working folder.
        const std::wstring wide = detail::Wide(text.empty() ? "." : text);
        std::vector<wchar_t> full(::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr) + 1);
        const DWORD length =
            ::GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (length > 0 && length < full.size())
            text = detail::Narrow(std::wstring_view(full.data(), length));
    }
    const size_t root = RootLength(text);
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
