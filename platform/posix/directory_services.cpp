// Change, make and remove directories, delete files, and attribute bytes of
// DOS paths. The process's own working directory is never touched.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "attribute_bits.h"
#include "beneath.h"
#include "drive_root.h"
#include "drive_state.h"
#include "errno_mapping.h"
#include "host_errors.h"
#include "name_index.h"
#include "platform/attributes.h"
#include "platform/directory.h"
#include "platform/dos_error.h"
#include "platform/drives.h"
#include "platform/host_path.h"
#include "removal_rules.h"

namespace platform {

namespace {

// The host path of a drive's current directory.
std::string CurrentHostDirectory(const detail::DriveState& state, int drive) {
    // Indexes without a bounds check, so drive must be in range. IsCurrentSomewhere ensures this
    // by calling Mapped first.
    const std::string& root = state.table.roots[static_cast<size_t>(drive)];
    const std::string& tail = state.currentDirs[static_cast<size_t>(drive)];
    return tail.empty() ? root : detail::DriveHostPath(root, tail);
}

// Compares host paths byte for byte against each mapped drive's current directory. It is passed to
// RemoveDirectoryRefusal as the test for a directory still in use.
bool IsCurrentSomewhere(const ResolvedPath& path) {
    const detail::DriveState& state = detail::State();
    for (int drive = 0; drive < kDriveCount; ++drive) {
        if (detail::Mapped(state, drive) && CurrentHostDirectory(state, drive) == path.host)
            return true;
    }
    return false;
}

}  // namespace

DosError ChangeDirectory(std::string_view path) {
    DosError error = DosError::kNone;
    // A directory named as it is on disk is found by one openat2 below the
    // root; everything else (other case, absolute links) the long way.
    const auto lexical = detail::Lexical(path, error);
    if (!lexical) return error;
    // The single-call path is tried only when UnknownComponents reports at least two. It stores
    // the components as written, without the resolution below.
    if (detail::UnknownComponents(*lexical) >= 2) {
        detail::DriveState& state = detail::State();
        const std::string relative = detail::HostRelative(lexical->components);
        const int fd =
            detail::OpenBeneath(state, lexical->drive, relative.c_str(), O_PATH | O_DIRECTORY);
        if (fd >= 0) {
            ::close(fd);
            state.currentDirs[static_cast<size_t>(lexical->drive)] = lexical->components;
            return DosError::kNone;
        }
    }
    detail::LastEntry last;
    const auto resolved = detail::Resolve(path, &error, &last);
    if (!resolved) return error;
    // What resolution already learnt is reused. kMissing needs no further call, and only kUnknown
    // costs a stat, which follows links.
    if (last.state == detail::LastEntry::kMissing) return DosError::kPathNotFound;
    if (last.state == detail::LastEntry::kUnknown && ::stat(resolved->host.c_str(), &last.st) != 0)
        return (errno == ENOENT || errno == ENOTDIR) ? DosError::kPathNotFound
                                                     : DosErrorFromErrno(errno);
    if (!S_ISDIR(last.st.st_mode)) return DosError::kPathNotFound;
    // substr(3) drops the drive prefix to match the form currentDirs keeps: "C:\WORK\SUB" becomes
    // "WORK\SUB", and "C:\" becomes "".
    detail::State().currentDirs[static_cast<size_t>(resolved->drive)] = resolved->dos.substr(3);
    return DosError::kNone;
}

DosError MakeDirectory(std::string_view path) {
    DosError error = DosError::kNone;
    detail::LastEntry last;
    const auto resolved = detail::Resolve(path, &error, &last);
    if (!resolved) return error;
    if (last.state == detail::LastEntry::kPresent)
        return DosError::kAccessDenied;  // exists already
    // The NameChange is made before the call, but Added is reported only after mkdir succeeds. The
    // mode 0777 is still reduced by the process umask.
    detail::NameChange change(resolved->host);
    if (::mkdir(resolved->host.c_str(), 0777) == 0) {
        change.Added();
        return DosError::kNone;
    }
    // A name that appears after resolution still answers as DOS does for an existing name.
    if (errno == EEXIST) return DosError::kAccessDenied;  // as DOS answers for an existing name
    if (errno == ENOENT || errno == ENOTDIR) return DosError::kPathNotFound;
    return DosErrorFromErrno(errno);
}

DosError RemoveDirectory(std::string_view path) {
    DosError error = DosError::kNone;
    const auto resolved = ResolvePath(path, &error);
    if (!resolved) return error;
    // Refusals are checked before rmdir is called, including a directory that is current on any
    // drive.
    if (const DosError refused = detail::RemoveDirectoryRefusal(*resolved, IsCurrentSomewhere);
        refused != DosError::kNone)
        return refused;
    detail::NameChange change(resolved->host);
    if (::rmdir(resolved->host.c_str()) == 0) {
        change.Removed();
        return DosError::kNone;
    }
    switch (errno) {
        // rmdir may report a non-empty directory with either ENOTEMPTY or EEXIST, so both map to
        // access denied.
        case ENOTEMPTY:
        case EEXIST:
            return DosError::kAccessDenied;
        case ENOENT:
        case ENOTDIR:
            return DosError::kPathNotFound;
        default:
            return DosErrorFromErrno(errno);
    }
}

namespace {

// Deletes a symbolic link whose target lies outside its drive: resolution
// refuses to follow it, but the link itself lies inside, and deleting it
// reaches nothing beyond. 5 when the path names no such link.
DosError DeleteOutwardLink(std::string_view path) {
    // Splits at the last '\' or '/'. "C:\A\LINK" gives folder "C:\A\" and name "LINK". A trailing
    // separator or no separator at all is refused.
    const size_t cut = path.find_last_of("\\/");
    if (cut == std::string_view::npos || cut + 1 >= path.size()) return DosError::kAccessDenied;
    const std::string_view name = path.substr(cut + 1);
    if (name == "." || name == "..") return DosError::kAccessDenied;
    const std::string folderText(path.substr(0, cut + 1));
    // Appending "." resolves only the folder, so the link named last is never followed.
    const auto folder = ResolvePath(folderText + ".");
    if (!folder) return DosError::kAccessDenied;
    const std::string link = HostJoin(folder->host, name);
    struct stat st {};
    // lstat examines the entry itself; anything other than a symbolic link keeps the access-denied
    // answer.
    if (::lstat(link.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return DosError::kAccessDenied;
    if (::unlink(link.c_str()) != 0) return detail::HostCallError(errno, link);
    return DosError::kNone;
}

}  // namespace

DosError DeleteFile(std::string_view path) {
    DosError error = DosError::kNone;
    const auto resolved = ResolvePath(path, &error);
    // Only an access-denied resolution is retried as an outward link; every other error returns as
    // is.
    if (!resolved) return error == DosError::kAccessDenied ? DeleteOutwardLink(path) : error;
    struct stat st {};
    if (::lstat(resolved->host.c_str(), &st) != 0)
        return detail::HostCallError(errno, resolved->host);
    // A link is deleted whatever the bits it shows.
    const bool readOnly = !S_ISLNK(st.st_mode) && (st.st_mode & S_IWUSR) == 0;
    if (const DosError refused = detail::DeleteFileRefusal(S_ISDIR(st.st_mode), readOnly);
        refused != DosError::kNone)
        return refused;
    detail::NameChange change(resolved->host);
    if (::unlink(resolved->host.c_str()) != 0) return detail::HostCallError(errno, resolved->host);
    change.Removed();
    return DosError::kNone;
}

DosError GetAttributes(std::string_view path, uint8_t& attributes) {
    DosError error = DosError::kNone;
    const auto resolved = ResolvePath(path, &error);
    if (!resolved) return error;
    struct stat st {};
    // stat follows links, so a link reports the attributes of its target.
    if (::stat(resolved->host.c_str(), &st) != 0)
        return detail::HostCallError(errno, resolved->host);
    // The root's host directory may be called anything; it is never hidden.
    const std::string name = IsDriveRoot(*resolved) ? std::string() : HostBaseName(resolved->host);
    // Natural attributes come from the mode and the name. A stored user.DOSATTRIB value is merged
    // in only when it is present.
    attributes = detail::NaturalAttributes(st, name);
    uint8_t stored = 0;
    if (detail::ReadDosAttrib(resolved->host.c_str(), stored) == detail::DosAttribRead::kPresent)
        attributes = detail::MergeDosAttrib(attributes, stored);
    return DosError::kNone;
}

DosError SetAttributes(std::string_view path, uint8_t attributes) {
    DosError error = DosError::kNone;
    const auto resolved = ResolvePath(path, &error);
    if (!resolved) return error;
    const DosError result = SetHostAttributes(resolved->host, attributes);
    // A missing entry is reported through MissingEntryError for the host path instead of a plain
    // file-not-found.
    return result == DosError::kFileNotFound ? detail::MissingEntryError(resolved->host) : result;
}

}  // namespace platform
