// Host path text, one implementation for both systems' rules.
#include "platform/host_path_text.h"

#include "platform/dos_text.h"

namespace platform::host_text {

namespace {

// Windows style accepts both '\' and '/', as IsSeparator does, while POSIX accepts only '/'.
bool Separates(char c, HostStyle style) noexcept {
    return style == HostStyle::kPosix ? c == '/' : IsSeparator(c);
}

size_t LastSeparator(std::string_view path, HostStyle style) noexcept {
    return path.find_last_of(style == HostStyle::kPosix ? "/" : "\\/");
}

// Windows comparison ignores ASCII case and treats the two separators as equal, so "C:\Work"
// matches "c:/work".
bool SameChar(char a, char b, HostStyle style) noexcept {
    if (style == HostStyle::kPosix) return a == b;
    if (IsSeparator(a) && IsSeparator(b)) return true;
    return AsciiUpper(a) == AsciiUpper(b);
}

}  // namespace

char Separator(HostStyle style) noexcept {
    return style == HostStyle::kPosix ? '/' : '\\';
}

// POSIX "/" gives 1 and "C:\" gives 3, while "C:" without a separator gives 0. For a UNC path the
// loop passes the server and share parts with their separators: "\\server\share\x" gives 15.
size_t RootLength(std::string_view path, HostStyle style) noexcept {
    if (style == HostStyle::kPosix) return !path.empty() && path.front() == '/' ? 1 : 0;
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

bool IsAbsolute(std::string_view path, HostStyle style) noexcept {
    return RootLength(path, style) != 0;
}

bool IsRoot(std::string_view path, HostStyle style) noexcept {
    const size_t root = RootLength(path, style);
    return root != 0 && root == path.size();
}

std::string Join(std::string_view directory, std::string_view name, HostStyle style) {
    std::string joined(directory);
    // A separator is added only when directory does not already end in one; an empty directory
    // gives a leading one, so POSIX Join("", "a") is "/a".
    if (joined.empty() || !Separates(joined.back(), style)) joined += Separator(style);
    joined += name;
    return joined;
}

std::string Parent(std::string_view path, HostStyle style) {
    const size_t root = RootLength(path, style);
    const size_t slash = LastSeparator(path, style);
    // A POSIX name without a folder is taken as one in the root.
    if (slash == std::string_view::npos && style == HostStyle::kPosix) return "/";
    // With no separator, or only the root's own, the parent is the root: "C:\x" gives "C:\" and
    // Windows "x" gives "". Otherwise the text before the last separator is returned: "C:\a\b"
    // gives "C:\a".
    if (slash == std::string_view::npos || slash + 1 <= root)
        return std::string(path.substr(0, root));
    return std::string(path.substr(0, slash));
}

std::string BaseName(std::string_view path, HostStyle style) {
    // POSIX trailing slashes are dropped first but a lone "/" stays, so "/a/b/" gives "b" and "/"
    // gives "".
    if (style == HostStyle::kPosix)
        while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    const size_t slash = LastSeparator(path, style);
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// "/srv/data" lies below "/srv", but "/srvx" does not, nor does "/srv" itself. A root outer
// already ends in its separator, so no further separator is needed after it.
bool LiesBelow(std::string_view inner, std::string_view outer, HostStyle style) noexcept {
    if (inner.size() <= outer.size()) return false;
    for (size_t i = 0; i < outer.size(); ++i)
        if (!SameChar(inner[i], outer[i], style)) return false;
    return IsRoot(outer, style) || Separates(inner[outer.size()], style);
}

}  // namespace platform::host_text
