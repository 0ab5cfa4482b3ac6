#include "bootstrap/path_check.h"

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "bootstrap/path_helpers.h"
#include "platform/directory.h"
#include "platform/dos_error.h"
#include "platform/dos_text.h"
#include "platform/drives.h"
#include "platform/host_path.h"

namespace bootstrap {

namespace {

namespace fs = std::filesystem;

using platform::IsSeparator;

using platform::DosError;

constexpr PathStatusResult kFile{PathKind::kFile, {}};
constexpr PathStatusResult kDirectory{PathKind::kDirectory, {}};

PathStatusResult Unreachable(DosError error) {
    return {PathKind::kUnreachable, platform::Cause(error, 0)};
}

PathStatusResult Unreachable(const std::error_code& error) {
    return Unreachable(platform::DosErrorOf(error));
}

// What a search for nothing gives: "no more files", told apart by how the
// caller wrote the path.
PathStatusResult NothingFound(bool trailingSeparator) {
    return Unreachable(trailingSeparator ? DosError::kPathNotFound : DosError::kFileNotFound);
}

// The search of an absolute host path (not the root) for its first entry.
PathStatusResult Search(const std::string& host, bool trailingSeparator) {
    const std::string parent = platform::HostParent(host);
    const std::string name = platform::HostBaseName(host);
    std::error_code error;

    if (!HasWildcard(name)) {
        fs::file_status status = fs::status(host, error);
        if (fs::exists(status)) return fs::is_directory(status) ? kDirectory : kFile;
        if (error && error != std::errc::no_such_file_or_directory) return Unreachable(error);
        if (!fs::is_directory(fs::status(parent, error)))
            return Unreachable(DosError::kPathNotFound);
        return NothingFound(trailingSeparator);
    }

    fs::directory_iterator entries(parent, error);
    if (error) {
        return error == std::errc::no_such_file_or_directory ? Unreachable(DosError::kPathNotFound)
                                                             : Unreachable(error);
    }
    // Every directory but a root lists "." and "..", and a pattern may match them.
    if (!platform::IsHostRoot(parent) &&
        (platform::MatchesWildcard(name, ".") || platform::MatchesWildcard(name, ".."))) {
        return kFile;
    }
    for (const fs::directory_entry& entry : entries) {
        if (platform::MatchesWildcard(name, entry.path().filename().string())) return kFile;
    }
    return NothingFound(trailingSeparator);
}

// A path with a drive letter: the search runs through the drive model, which
// shows neither "." nor ".." at a drive's root and no link that leads off the
// drive, so what cannot be reached by DOS names is not found.
PathStatusResult DrivePathStatus(std::string_view path, bool trailingSeparator) {
    if (!DriveExists(path[0])) return Unreachable(DosError::kInvalidDrive);
    platform::DosError error = platform::DosError::kNone;
    const std::optional<platform::ResolvedPath> resolved = platform::ResolvePath(path, &error);
    if (resolved && platform::IsDriveRoot(*resolved)) return kDirectory;  // "X:\"

    // One trailing separator is dropped; the search then takes the rest as
    // given, so a second one leaves an empty name that matches nothing.
    std::string_view pattern = path;
    if (trailingSeparator && !(pattern.size() == 3 && pattern[1] == ':')) {
        pattern.remove_suffix(1);
    }
    // The directory part alone leading off the drive: a directory on the way
    // does not exist in DOS terms.
    size_t cut = pattern.size();
    while (cut > 2 && !IsSeparator(pattern[cut - 1])) --cut;
    if (cut > 3) {
        platform::DosError directoryError = platform::DosError::kNone;
        if (!platform::ResolvePath(pattern.substr(0, cut), &directoryError) &&
            directoryError == platform::DosError::kAccessDenied) {
            return Unreachable(DosError::kPathNotFound);
        }
    }

    constexpr uint8_t kAllButLabels = 0x37;
    platform::DirectorySearch search;
    platform::FindEntry entry;
    error = search.First(pattern, kAllButLabels, entry, platform::SearchDetail::kNamesAndKinds);
    if (error == platform::DosError::kNone) {
        return (entry.attributes & platform::kAttrDirectory) != 0 && !HasWildcard(pattern)
                   ? kDirectory
                   : kFile;
    }
    if (error == platform::DosError::kNoMoreFiles) return NothingFound(trailingSeparator);
    return Unreachable(error);
}

}  // namespace

bool DriveExists(char letter) {
    const int drive = platform::DriveIndex(letter);
    return drive >= 0 && platform::IsDriveMapped(drive);
}

PathStatusResult PathStatus(std::string_view path) {
    const bool trailingSeparator = !path.empty() && IsSeparator(path.back());
    if (platform::HasDriveLetter(path)) return DrivePathStatus(path, trailingSeparator);

    const std::string host = platform::HostFullForm(path);
    if (platform::IsHostRoot(host)) return kDirectory;
    // One trailing separator is dropped before the search; a second leaves an
    // empty name, which matches nothing.
    const std::string_view stripped = path.substr(0, path.size() - (trailingSeparator ? 1 : 0));
    if (!stripped.empty() && IsSeparator(stripped.back())) return NothingFound(trailingSeparator);
    return Search(host, trailingSeparator);
}

}  // namespace bootstrap
