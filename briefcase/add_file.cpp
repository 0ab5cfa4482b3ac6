// AddFile: an office file into the briefcase, verified byte for byte.
#include <optional>
#include <string>

#include "briefcase/directory_primitives.h"
#include "briefcase/file_transfer.h"
#include "briefcase/status_codes.h"
#include "briefcase/tracked_file.h"
#include "platform/directory.h"
#include "platform/drives.h"

namespace kwdll {

namespace {

bool HasDriveLetterAndColon(std::string_view path) noexcept {
    if (path.size() < 2 || path[1] != ':') return false;
    char letter = path[0];
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
    return letter >= 'A' && letter <= 'Z';
}

bool IsSeparator(char c) noexcept {
    return c == '\\' || c == '/';
}

// MakeDirectoryPath for a briefcase directory that mostly exists already.
// When it does, all MakeDirectoryPath would leave behind is that drive's
// current directory set to it (another drive's, since the current one is put
// back), which one ChangeDirectory does at the cost of one lookup.
void EnsureDirectory(const std::string& directory) {
    const bool absolute =
        HasDriveLetterAndColon(directory) && directory.size() > 2 && IsSeparator(directory[2]);
    if (absolute) {
        const char letter = directory[0];
        const int drive = (letter >= 'a' ? letter - 'a' : letter - 'A');
        if (drive != platform::GetCurrentDrive() && platform::ChangeDirectory(directory) == 0)
            return;
    }
    MakeDirectoryPath(directory);
}

// True when the directory, given with its drive, is that drive's current
// directory, in the same spelling.
bool IsCurrentDirectory(const std::string& directory) {
    if (!HasDriveLetterAndColon(directory)) return false;
    const char letter = directory[0];
    const int drive = letter >= 'a' ? letter - 'a' : letter - 'A';
    const std::optional<std::string> current = platform::GetCurrentDirectory(drive);
    return current && *current == directory;
}

}  // namespace

uint16_t AddFile(const Briefcase& handle, std::string_view officePath, uint16_t force) {
    // The readability test comes before the drive test, so an unreadable path
    // without a drive gives 1, not 9. The stream it opens is the copy's
    // source; the verification reopens the file by its recorded name.
    TrackedFile source;
    if (source.Open(officePath, "rt") != kStatusSuccess) return kStatusBadFileName;

    if (!HasDriveLetterAndColon(officePath)) return kStatusNoDriveInPath;

    // A root or path too long to map is refused; nothing is cut.
    const std::optional<std::string> directory = handle.BriefcaseDirectoryOf(officePath);
    const std::optional<std::string> briefcasePath = handle.BriefcasePathOf(officePath);
    if (!directory || !briefcasePath) return kStatusBadFileName;
    // Not tested: a directory that could not be made fails the copy below.
    // Unforced, a briefcase directory that is its drive's current directory
    // already (the previous file of the same directory left it so) is taken
    // as it is, until the lookup of the copy fails to see it.
    const bool entered = force == kUnforced && IsCurrentDirectory(*directory);
    if (!entered) EnsureDirectory(*directory);

    if (force == kUnforced) {
        // An existing copy is never replaced unforced, even an older one. The
        // copy's name is looked up once for the test, the copy and the check.
        std::optional<platform::ResolvedPath> target;
        bool exists = false;
        const auto lookUp = [&] {
            target = platform::ResolvePath(*briefcasePath);
            exists = target && TrackedFile::Exists(*target) != 0;
        };
        lookUp();
        if (entered && !exists && !(target && target->lastMissing)) {
            EnsureDirectory(*directory);  // gone meanwhile: made again, as always
            lookUp();
        }
        if (target) {
            if (exists) {
                source.Close();
                return CompareFiles(handle, officePath, *briefcasePath);
            }
            const uint16_t copied = source.CopyOpenTo(*target);
            source.Close();
            if (copied != kStatusSuccess) return kStatusCopyFailed;
            target->lastMissing = false;  // made just now
            if (source.CompareContents(*target) != kStatusSuccess) return kStatusNotIdentical;
            return kStatusSuccess;
        }
        if (TrackedFile::Exists(*briefcasePath) != 0) {
            source.Close();
            return CompareFiles(handle, officePath, *briefcasePath);
        }
    }
    // Forced, an old copy is not removed first: the new one takes its place
    // only once whole, so a failed copy leaves the old one as it was.

    source.Close();
    if (source.CopyTo(*briefcasePath) != kStatusSuccess) return kStatusCopyFailed;
    if (source.CompareContents(*briefcasePath) != kStatusSuccess) return kStatusNotIdentical;
    return kStatusSuccess;
}

}  // namespace kwdll
