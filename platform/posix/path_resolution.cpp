// DOS paths to host paths: drive prefix, current directory, "." and ".." by
// name, and the case-insensitive lookup of each component.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "beneath.h"
#include "drive_root.h"
#include "drive_state.h"
#include "name_index.h"
#include "platform/cause.h"
#include "platform/dos_error.h"
#include "platform/dos_text.h"
#include "platform/drives.h"

namespace platform {

namespace {

// Looks in dir for an entry named like name up to ASCII case. Several such
// entries (a case-sensitive file system allows them) resolve to the byte-wise
// smallest, so the choice never depends on the directory's order.
bool FindIgnoringCase(const std::string& dir, std::string_view name, std::string& found) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool any = detail::FindIgnoringCaseIn(fd, dir, name, found);
    ::close(fd);
    return any;
}

// Host path of a component's parent for opendir ("" stands for "/").
std::string DirectoryArgument(const std::string& host) {
    return host.empty() ? std::string("/") : host;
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

std::optional<ResolvedPath> ResolvePath(std::string_view path, DosError* error) {
    return detail::Resolve(path, error, nullptr);
}

std::optional<detail::LexicalPath> detail::Lexical(std::string_view path, DosError& err) {
    err = DosError::kNone;
    if (path.empty() || path.find('\0') != std::string_view::npos) {
        err = DosError::kPathNotFound;
        return std::nullopt;
    }
    const detail::DriveState& state = detail::State();
    LexicalPath out;
    out.drive = state.current;
    std::string_view rest = path;
    if (HasDrivePrefix(path)) {
        out.drive = DriveIndex(path[0]);
        rest.remove_prefix(2);
    }
    if (!detail::Mapped(state, out.drive)) {
        err = DosError::kInvalidDrive;
        NoteCause({err, 0});
        return std::nullopt;
    }

    // The components below the root, "\"-joined. The prefix taken from the
    // current directory is already in its on-disk case.
    std::string& components = out.components;
    if (rest.empty() || !IsSeparator(rest.front())) {
        components = state.currentDirs[static_cast<size_t>(out.drive)];
        out.known = components.size();
    }
    out.known = std::min(out.known, detail::WalkComponents(rest, components));
    return out;
}

namespace {

enum class Beneath { kDone, kRefused, kFallBack };

// The one-call lookup: the parent opened below the root in one openat2, the
// last component looked up in it (and, when missing as written, matched
// ignoring case by one scan of that same directory). Anything unusual (a
// parent missing as written, an absolute link, no openat2) falls back to the
// component-wise lookup, which decides it as before.
Beneath ResolveBeneath(detail::DriveState& state, const detail::LexicalPath& lexical,
                       ResolvedPath& out, detail::LastEntry& final, DosError& err) {
    const std::string& components = lexical.components;
    const size_t cut = components.rfind('\\');
    if (cut == std::string::npos) return Beneath::kFallBack;
    const std::string parent = detail::HostRelative(std::string_view(components).substr(0, cut));
    const int dirFd =
        detail::OpenBeneath(state, lexical.drive, parent.c_str(), O_RDONLY | O_DIRECTORY);
    if (dirFd < 0) return Beneath::kFallBack;
    const std::string_view given = std::string_view(components).substr(cut + 1);
    const std::string& root = state.table.roots[static_cast<size_t>(lexical.drive)];
    std::string found;
    std::string_view name = given;
    struct stat& st = final.st;
    bool present = ::fstatat(dirFd, std::string(given).c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    bool decided = present || errno == ENOENT;
    if (!present && decided &&
        detail::FindIgnoringCaseIn(dirFd, detail::DriveHostPath(root, parent), given, found)) {
        name = found;
        present = ::fstatat(dirFd, found.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
        decided = present;
    }
    ::close(dirFd);
    if (!decided) return Beneath::kFallBack;

    out.drive = lexical.drive;
    out.dos = detail::DriveDosPath(lexical.drive, std::string_view(components).substr(0, cut + 1));
    out.dos += name;
    out.host = detail::DriveHostPath(root, parent);
    out.host += '/';
    out.host += name;
    if (!present) {
        final.state = detail::LastEntry::kMissing;
        out.lastMissing = true;
        return Beneath::kDone;
    }
    final.state = S_ISLNK(st.st_mode) ? detail::LastEntry::kUnknown : detail::LastEntry::kPresent;
    if (S_ISLNK(st.st_mode) && !detail::StaysInsideDrive(state, lexical.drive, out.host)) {
        err = DosError::kAccessDenied;
        NoteCause({err, 0, Refusal::kOutsideDrive});
        return Beneath::kRefused;
    }
    return Beneath::kDone;
}

}  // namespace

std::optional<ResolvedPath> detail::Resolve(std::string_view path, DosError* error,
                                            LastEntry* last) {
    LastEntry ignoredLast;
    LastEntry& final = last != nullptr ? *last : ignoredLast;
    final.state = LastEntry::kUnknown;
    DosError ignored = DosError::kNone;
    DosError& err = error != nullptr ? *error : ignored;
    const std::optional<LexicalPath> lexical = Lexical(path, err);
    if (!lexical) return std::nullopt;
    detail::DriveState& state = detail::State();
    const int drive = lexical->drive;
    const std::string& components = lexical->components;
    const size_t known = lexical->known;

    // Three or more components to look up cost more one by one than the
    // one-call lookup (parent, entry, close).
    ResolvedPath out;
    if (UnknownComponents(*lexical) >= 3) {
        switch (ResolveBeneath(state, *lexical, out, final, err)) {
            case Beneath::kDone:
                return out;
            case Beneath::kRefused:
                return std::nullopt;
            case Beneath::kFallBack:
                final.state = LastEntry::kUnknown;
                err = DosError::kNone;
                break;
        }
    }

    // Lookup pass: one lstat per component as written; a directory scan only
    // when that misses. Once a component is missing, the rest keep their case.
    const std::string& root = state.table.roots[static_cast<size_t>(drive)];
    out.drive = drive;
    out.dos = detail::DriveDosPath(drive, std::string_view(components).substr(0, known));
    out.dos.reserve(3 + components.size());
    out.host = detail::DriveHostPath(root, std::string_view(components).substr(0, known));
    if (known == 0) out.host.pop_back();  // each component looked up below adds its '/'
    out.host.reserve(root.size() + components.size() + 1);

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
                    err = DosError::kAccessDenied;
                    NoteCause({err, 0, Refusal::kOutsideDrive});
                    return std::nullopt;
                }
            }
        }
        if (!IsDriveRoot(out)) out.dos += '\\';
        out.dos += name;
    }
    // assign(1, '/'), not = "/": GCC 12 at -O3 reports a false -Wrestrict.
    if (out.host.empty()) out.host.assign(1, '/');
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
    // assign(1, '/'), not = "/": GCC 12 at -O3 reports a false -Wrestrict.
    if (normal.empty()) normal.assign(1, '/');
    return detail::DosPathOfAbsoluteHostPath(normal);
}

}  // namespace platform
