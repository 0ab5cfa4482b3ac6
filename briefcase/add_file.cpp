// AddFile: an office file into the briefcase, verified byte for byte.
#include <optional>
#include <string>

#include "briefcase/directory_primitives.h"
#include "briefcase/file_transfer.h"
#include "briefcase/status_codes.h"
#include "briefcase/tracked_file.h"

namespace kwdll {

namespace {

bool HasDriveLetterAndColon(std::string_view path) noexcept {
    if (path.size() < 2 || path[1] != ':') return false;
    char letter = path[0];
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
    return letter >= 'A' && letter <= 'Z';
}

}  // namespace

uint16_t AddFile(const Briefcase& handle, std::string_view officePath, uint16_t force) {
    // The source stays closed; its recorded name serves the copy and the
    // comparisons below. The readability test comes before the drive test,
    // so an unreadable path without a drive gives 1, not 9.
    TrackedFile source;
    if (source.Open(officePath, "rt") != kStatusSuccess) return kStatusBadFileName;
    source.Close();

    if (!HasDriveLetterAndColon(officePath)) return kStatusNoDriveInPath;

    // A root or path too long to map is refused; nothing is cut.
    const std::optional<std::string> directory = handle.BriefcaseDirectoryOf(officePath);
    const std::optional<std::string> briefcasePath = handle.BriefcasePathOf(officePath);
    if (!directory || !briefcasePath) return kStatusBadFileName;
    // Not tested: a directory that could not be made fails the copy below.
    MakeDirectoryPath(*directory);

    if (force == kUnforced) {
        // An existing copy is never replaced unforced, even an older one.
        if (TrackedFile::Exists(*briefcasePath) != 0) {
            return CompareFiles(handle, officePath, *briefcasePath);
        }
    } else {
        // Removes an old copy that can be read; otherwise the deletion fails
        // harmlessly on the empty name a failed open leaves.
        TrackedFile old;
        old.Open(*briefcasePath, "rb");
        old.Close();
        old.CloseAndDelete();
    }

    if (source.CopyTo(*briefcasePath) != kStatusSuccess) return kStatusCopyFailed;
    if (source.CompareContents(*briefcasePath) != kStatusSuccess) return kStatusNotIdentical;
    return kStatusSuccess;
}

}  // namespace kwdll
