// DOS paths to host paths: drive prefix, current directory, "." and ".." by
// name, and the case-insensitive lookup of each component.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "drive_state.h"
#include "platform/dos_error.h"
#include "platform/drives.h"

namespace platform {

namespace {

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

char FoldAscii(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
    return true;
}

// Looks in dir for an entry named like name up to ASCII case. Several such
// entries (a case-sensitive file system allows them) resolve to the byte-wise
// smallest, so the choice never depends on the directory's order.
bool FindIgnoringCase(const char* dir, std::string_view name, std::string& found) {
    DIR* stream = ::opendir(dir);
    if (stream == nullptr) return false;
    bool any = false;
    while (const dirent* entry = ::readdir(stream)) {
        const std::string_view candidate(entry->d_name);
        if (!EqualIgnoringCase(candidate, name)) continue;
        if (!any || candidate < found) found.assign(candidate);
        any = true;
    }
    ::closedir(stream);
    return any;
}

// Host path of a component's parent for opendir ("" stands for "/").
const char* DirectoryArgument(const std::string& host) {
    return host.empty() ? "/" : host.c_str();
}

}  // namespace

namespace detail {

bool StaysInsideDrive(const DriveState& state, int drive, const std::string& hostPath) {
    const std::string& realRoot = state.realRoots[static_cast<size_t>(drive)];
    if (realRoot == "/") return true;
    char buffer[PATH_MAX];
    if (::realpath(hostPath.c_str(), buffer) == nullptr) return false;
    const std::string_view real(buffer);
    return real.substr(0, realRoot.size()) == realRoot &&
           (real.size() == realRoot.size() || real[realRoot.size()] == '/');
}

}  // namespace detail

std::optional<ResolvedPath> ResolvePath(std::string_view path) {
    return detail::Resolve(path, nullptr, nullptr);
}

std::optional<ResolvedPath> ResolvePath(std::string_view path, uint16_t* error) {
    return detail::Resolve(path, error, nullptr);
}

std::optional<ResolvedPath> detail::Resolve(std::string_view path, uint16_t* error,
                                            LastEntry* last) {
    LastEntry ignoredLast;
    LastEntry& final = last != nullptr ? *last : ignoredLast;
    final.state = LastEntry::kUnknown;
    uint16_t ignored = 0;
    uint16_t& err = error != nullptr ? *error : ignored;
    err = 0;
    if (path.empty() || path.find('\0') != std::string_view::npos) {
        err = kDosPathNotFound;
        return std::nullopt;
    }
    const detail::DriveState& state = detail::State();
    int drive = state.current;
    std::string_view rest = path;
    if (path.size() >= 2 && path[1] == ':') {
        const char letter = FoldAscii(path[0]);
        drive = (letter >= 'A' && letter <= 'Z') ? letter - 'A' : -1;
        rest.remove_prefix(2);
    }
    if (!detail::Mapped(state, drive)) {
        err = kDosInvalidDrive;
        return std::nullopt;
    }

    // Lexical pass: the components below the root, "\"-joined. The prefix taken
    // from the current directory is already in its on-disk case.
    const std::string& current = state.currentDirs[static_cast<size_t>(drive)];
    std::string components;
    size_t known = 0;
    if (rest.empty() || !IsSeparator(rest.front())) {
        components = current;
        known = components.size();
    }
    while (!rest.empty()) {
        size_t end = 0;
        while (end < rest.size() && !IsSeparator(rest[end])) ++end;
        const std::string_view piece = rest.substr(0, end);
        rest.remove_prefix(end < rest.size() ? end + 1 : end);
        if (piece.empty() || piece == ".") continue;
        if (piece == "..") {
            const size_t cut = components.rfind('\\');
            components.resize(cut == std::string::npos ? 0 : cut);
            if (known > components.size()) known = components.size();
            continue;
        }
        if (!components.empty()) components += '\\';
        components += piece;
    }

    // Lookup pass: one lstat per component as written; a directory scan only
    // when that misses. Once a component is missing, the rest keep their case.
    const std::string& root = state.table.roots[static_cast<size_t>(drive)];
    ResolvedPath out;
    out.drive = drive;
    out.dos.reserve(3 + components.size());
    out.dos = {static_cast<char>('A' + drive), ':', '\\'};
    out.host.reserve(root.size() + components.size() + 1);
    if (root != "/") out.host = root;
    out.dos.append(components, 0, known);
    if (known > 0) out.host += '/';
    for (size_t i = 0; i < known; ++i) out.host += components[i] == '\\' ? '/' : components[i];

    bool lookUp = true;
    std::string found;
    size_t at = known;
    while (at < components.size()) {
        if (components[at] == '\\') ++at;
        const size_t end = std::min(components.find('\\', at), components.size());
        const std::string_view piece(components.data() + at, end - at);
        at = end;
        const size_t parentLength = out.host.size();
        out.host += '/';
        out.host += piece;
        std::string_view name = piece;
        if (lookUp) {
            struct stat& st = final.st;
            bool present = ::lstat(out.host.c_str(), &st) == 0;
            if (!present && errno == ENOENT) {
                out.host.resize(parentLength);
                if (FindIgnoringCase(DirectoryArgument(out.host), piece, found)) {
                    name = found;
                    out.host += '/';
                    out.host += found;
                    present = ::lstat(out.host.c_str(), &st) == 0;
                } else {
                    out.host += '/';
                    out.host += piece;
                    lookUp = false;
                    final.state = LastEntry::kMissing;  // and so is all below it
                }
            } else if (!present) {
                lookUp = false;  // ENOTDIR, EACCES...: the host call will tell
                final.state = LastEntry::kUnknown;
            }
            if (present) {
                final.state = S_ISLNK(st.st_mode) ? LastEntry::kUnknown : LastEntry::kPresent;
                if (S_ISLNK(st.st_mode) && !detail::StaysInsideDrive(state, drive, out.host)) {
                    err = kDosAccessDenied;
                    return std::nullopt;
                }
            }
        }
        if (out.dos.size() > 3) out.dos += '\\';
        out.dos += name;
    }
    if (out.host.empty()) out.host = "/";
    return out;
}

std::optional<std::string> DosPathOfHostPath(std::string_view hostPath) {
    if (hostPath.empty() || hostPath.find('\0') != std::string_view::npos) return std::nullopt;
    std::string absolute;
    if (hostPath.front() != '/') {
        char cwd[PATH_MAX];
        if (::getcwd(cwd, sizeof cwd) == nullptr) return std::nullopt;
        absolute = cwd;
        absolute += '/';
    }
    absolute += hostPath;
    // Lexical normalisation: repeated '/', "." and "..".
    std::string normal;
    normal.reserve(absolute.size());
    std::string_view rest(absolute);
    while (!rest.empty()) {
        const size_t slash = rest.find('/');
        const std::string_view piece = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        if (piece.empty() || piece == ".") continue;
        if (piece == "..") {
            const size_t cut = normal.rfind('/');
            normal.resize(cut == std::string::npos ? 0 : cut);
            continue;
        }
        normal += '/';
        normal += piece;
    }
    if (normal.empty()) normal = "/";
    return detail::DosPathOfAbsoluteHostPath(normal);
}

}  // namespace platform
