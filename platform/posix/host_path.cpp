// Host paths on POSIX: '/'-separated, one root.
#include "platform/host_path.h"

#include <unistd.h>

#include <algorithm>
#include <climits>

#include "lexical_path.h"
#include "platform/dos_text.h"

namespace platform {

char HostSeparator() noexcept {
    return '/';
}

bool IsAbsoluteHostPath(std::string_view path) noexcept {
    return !path.empty() && path.front() == '/';
}

bool IsHostRoot(std::string_view path) noexcept {
    return path == "/";
}

std::string HostJoin(std::string_view directory, std::string_view name) {
    std::string joined(directory);
    if (joined.empty() || joined.back() != '/') joined += '/';
    joined += name;
    return joined;
}

std::string HostParent(std::string_view path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string_view::npos || slash == 0) return "/";
    return std::string(path.substr(0, slash));
}

std::string HostBaseName(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    const size_t slash = path.find_last_of('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

bool HostPathLiesBelow(std::string_view inner, std::string_view outer) noexcept {
    if (outer == "/") return inner.size() > 1 && inner.front() == '/';
    return inner.size() > outer.size() && inner.substr(0, outer.size()) == outer &&
           inner[outer.size()] == '/';
}

std::string HostFullForm(std::string_view path) {
    std::string text;
    if (path.empty() || !IsSeparator(path.front())) {
        char cwd[PATH_MAX];
        if (::getcwd(cwd, sizeof cwd) != nullptr) text = cwd;
        text += '/';
    }
    text.append(path);

    std::string components;
    detail::WalkComponents(text, components);
    std::replace(components.begin(), components.end(), '\\', '/');
    return "/" + components;
}

std::string HostPathInUtf8(std::string_view path) {
    return std::string(path);
}

}  // namespace platform
