#include "briefcase/common/directory_primitives.h"

#include <optional>
#include <string>
#include <vector>

#include "briefcase/common/path_text.h"
#include "briefcase/common/status_codes.h"
#include "platform/directory.h"
#include "platform/dos_error.h"
#include "platform/dos_text.h"
#include "platform/drives.h"
#include "platform/path_split.h"

namespace kwdll {

namespace {

// Pieces between separators; runs of separators give no empty piece.
std::vector<std::string_view> SplitPieces(std::string_view text) {
    std::vector<std::string_view> pieces;
    size_t position = 0;
    while (position < text.size()) {
        while (position < text.size() && platform::IsSeparator(text[position])) ++position;
        const size_t start = position;
        while (position < text.size() && !platform::IsSeparator(text[position])) ++position;
        if (position > start) pieces.push_back(text.substr(start, position - start));
    }
    return pieces;
}

}  // namespace

Outcome EnterDirectory(std::string_view path) {
    if (platform::HasDrivePrefix(path)) {
        const char letter = path[0];
        if (letter < 'A' || letter > 'Z')
            return {Status::kBadParameter, platform::Cause(platform::DosError::kInvalidDrive, 0)};
        platform::SelectDrive(letter - 'A');
    }
    const platform::DosError changed = platform::ChangeDirectory(path);
    if (changed == platform::DosError::kNone) return Status::kSuccess;
    return {Status::kBadParameter, platform::CauseOf(changed)};
}

Status DeleteDirectory(std::string_view path) {
    return platform::RemoveDirectory(path) == platform::DosError::kNone ? Status::kSuccess
                                                                        : Status::kBadParameter;
}

namespace {

Outcome PathTooLong() noexcept {
    return {Status::kBadFileName,
            platform::Cause(platform::DosError::kNone, 0, platform::Refusal::kPathTooLong)};
}

}  // namespace

Outcome MakeDirectoryPath(std::string_view path) {
    if (path.size() > kMaxPathLength) return PathTooLong();
    const std::optional<std::string> saved =
        platform::GetCurrentDirectory(platform::GetCurrentDrive());

    std::string_view rest = path;
    platform::DosError result = platform::DosError::kNone;
    platform::Cause cause;
    if (platform::HasDrivePrefix(path)) {
        // The drive letter in either case; the first piece (everything before
        // the first separator) is dropped and creation starts at the root. An
        // unusable drive creates nothing, rather than creating the pieces on
        // whichever drive happens to be current.
        const int drive = platform::DriveIndex(path[0]);
        const size_t separator = path.find_first_of("\\/");
        rest = separator == std::string_view::npos ? std::string_view() : path.substr(separator);
        if (drive < 0 || !platform::SelectDrive(drive)) {
            result = platform::DosError::kInvalidDrive;
            cause = platform::Cause(result, 0);
        } else {
            result = platform::ChangeDirectory("\\");
            if (result != platform::DosError::kNone) cause = platform::CauseOf(result);
        }
    }
    if (result == platform::DosError::kNone) {
        for (std::string_view piece : SplitPieces(rest)) {
            // An existing piece is simply entered. A piece that can be neither
            // created nor entered ends the walk: the pieces after it would
            // otherwise land in the wrong directory. Its creation's error says
            // why (kAccessDenied for a file in the way); an existing one's is no failure.
            const platform::DosError made = platform::MakeDirectory(piece);
            const platform::Cause madeCause = platform::CauseOf(made);
            const platform::DosError entered = platform::ChangeDirectory(piece);
            if (entered != platform::DosError::kNone) {
                result = made != platform::DosError::kNone ? made : entered;
                cause = made != platform::DosError::kNone ? madeCause : platform::CauseOf(entered);
                break;
            }
        }
    }
    if (saved) EnterDirectory(*saved);
    if (result == platform::DosError::kNone) return Status::kSuccess;
    return {Status::kFailure, cause};
}

Outcome CreateDirectoryOf(std::string_view path) {
    if (path.size() > kMaxPathLength) return PathTooLong();
    const platform::PathParts parts = platform::SplitPath(path);
    return MakeDirectoryPath(parts.drive + parts.directory);
}

}  // namespace kwdll
