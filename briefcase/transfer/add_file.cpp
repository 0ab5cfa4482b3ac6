// AddFile: an office file into the briefcase, verified byte for byte.
#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <variant>

#include "briefcase/common/directory_primitives.h"
#include "briefcase/common/outcome.h"
#include "briefcase/common/progress_observer.h"
#include "briefcase/common/status_codes.h"
#include "briefcase/common/tracked_file.h"
#include "briefcase/transfer/file_transfer.h"
#include "case_match.h"
#include "platform/cause.h"
#include "platform/directory.h"
#include "platform/dos_text.h"
#include "platform/drives.h"
#include "platform/fat_names.h"
#include "platform/name_case.h"
#include "same_file.h"

namespace kwdll {

namespace {

constexpr platform::Cause kPathTooLong{platform::DosError::kPathNotFound, 0,
                                       platform::Refusal::kPathTooLong};

// MakeDirectoryPath for a briefcase directory that mostly exists already.
// When it does, all MakeDirectoryPath would leave behind is that drive's
// current directory set to it (another drive's, since the current one is put
// back), which one ChangeDirectory does at the cost of one lookup.
//
// On the current drive, the directory made sure of last is kept: made again
// it would only be looked at once more, component by component, for each
// file it receives.
// Per thread: hosts that call from several threads never share it.
thread_local std::string g_ensured;

void EnsureDirectory(const std::string& directory) {
    g_ensured.clear();
    const bool absolute = platform::HasDriveLetter(directory) && directory.size() > 2 &&
                          platform::IsSeparator(directory[2]);
    if (absolute) {
        const int drive = platform::DriveIndex(directory[0]);
        if (drive != platform::GetCurrentDrive() &&
            platform::ChangeDirectory(directory) == platform::DosError::kNone)
            return;
    }
    const Outcome made = MakeDirectoryPath(directory);
    if (absolute && made.Succeeded() &&
        platform::DriveIndex(directory[0]) == platform::GetCurrentDrive())
        g_ensured = directory;
}

// Whether the directory is the one EnsureDirectory made sure of last on the
// drive that is still current.
bool EnsuredBefore(const std::string& directory) {
    return !g_ensured.empty() && g_ensured == directory &&
           platform::DriveIndex(directory[0]) == platform::GetCurrentDrive();
}

// True when the directory, given with its drive, is that drive's current
// directory, in the same spelling.
bool IsCurrentDirectory(const std::string& directory) {
    if (!platform::HasDriveLetter(directory)) return false;
    const int drive = platform::DriveIndex(directory[0]);
    const std::optional<std::string> current = platform::GetCurrentDirectory(drive);
    return current && *current == directory;
}

// The briefcase path with its last name as the office file has it on disk,
// so that the copy of xt_connmark.h is never named after xt_CONNMARK.h.
std::string WithOfficeName(const std::string& briefcasePath, std::string_view name) {
    return briefcasePath.substr(0, briefcasePath.rfind('\\') + 1) + std::string(name);
}

// The refusal of a briefcase path below the handle's root that a FAT
// briefcase cannot hold: a name of its own, or a folder's on the way. Nothing
// is known (no refusal) off FAT.
platform::Cause FatRefusal(const Briefcase& handle, const std::string& briefcasePath) {
    const std::string_view below =
        std::string_view(briefcasePath)
            .substr(std::min(briefcasePath.size(), std::strlen(handle.Root()) + 1));
    for (size_t start = 0; start <= below.size();) {
        const size_t end = std::min(below.find('\\', start), below.size());
        const platform::FatNameProblem problem =
            platform::FatNameProblemOf(below.substr(start, end - start));
        // The file system is asked only about a name that needs it.
        if (problem) {
            if (!platform::OnFatFileSystem(briefcasePath)) return {};
            platform::Cause cause{platform::DosError::kPathNotFound, 0,
                                  platform::Refusal::kFatName};
            cause.fatName = problem;
            cause.inFolderName = end < below.size();
            return cause;
        }
        start = end + 1;
    }
    return {};
}

// The last name of a DOS path.
std::string_view LastNameOf(std::string_view dosPath) {
    return dosPath.substr(dosPath.find_last_of("\\:") + 1);
}

// The name of another file that the copy's folder holds under another case
// of the office file's name, where the lookup of the copy's path leads:
// empty when there is none.
std::string OtherCaseName(const std::string& copyPath, std::string_view name) {
    const std::optional<platform::ResolvedPath> found = platform::ResolvePath(copyPath);
    if (!found || found->lastMissing) return {};
    const std::string_view other = LastNameOf(found->dos);
    if (other == name || !platform::EqualIgnoringCase(other, name)) return {};
    return std::string(other);
}

}  // namespace

Outcome AddFile(const Briefcase& handle, std::string_view officePath, Force force) {
    return AddOfficeFile(handle, officePath, force, false);
}

Outcome AddOfficeFile(const Briefcase& handle, std::string_view officePath, Force force,
                      bool nameAsListed) {
    // The readability test comes before the drive test, so an unreadable path
    // without a drive gives 1, not 9. The stream it opens is the copy's
    // source; the verification reopens the file by its recorded name. The
    // stream is opened without waiting: a FIFO is refused at once.
    platform::ClearLastCause();
    TrackedFile source;
    if (source.Open(officePath, "rt") != Status::kSuccess) return FailedWith(Status::kBadFileName);

    if (!platform::HasDriveLetter(officePath)) return Status::kNoDriveInPath;

    // A root or path too long to map is refused; nothing is cut. The copy's
    // path must also fit the record a return opens it with, or the file
    // could go in and never come back.
    const std::optional<std::string> directory = handle.BriefcaseDirectoryOf(officePath);
    const std::optional<std::string> mapped = handle.BriefcasePathOf(officePath);
    if (!directory || !mapped || mapped->size() >= TrackedFile::kNameCapacity)
        return {Status::kBadFileName, kPathTooLong};
    // The copy is named after the office file as its folder lists it.
    std::string name;
    if (nameAsListed) {
        name = officePath.substr(officePath.find_last_of("\\:") + 1);
    } else {
        const std::optional<platform::ResolvedPath> office = platform::ResolvePath(officePath);
        if (!office) return FailedWith(Status::kBadFileName);
        name = platform::LastName(*office);
    }
    const std::string briefcasePath = WithOfficeName(*mapped, name);
    // A name FAT cannot hold never reaches a FAT briefcase, not even as a
    // folder: nothing is written for it.
    if (const platform::Cause refused = FatRefusal(handle, briefcasePath); refused)
        return {Status::kBadFileName, refused};

    // Not tested: a directory that could not be made fails the copy below.
    // Unforced, a briefcase directory that is its drive's current directory
    // already (the previous file of the same directory left it so), or that
    // the previous add made sure of on the current drive (where making it
    // leaves the current directory as it was), is taken as it is, until the
    // lookup of the copy fails to see it.
    const bool entered =
        force == kUnforced && (IsCurrentDirectory(*directory) || EnsuredBefore(*directory));
    if (!entered) EnsureDirectory(*directory);

    // The copy's name is looked up once for the test, the copy and the check.
    std::optional<platform::ResolvedPath> target;
    bool exists = false;
    bool folderSeen = false;  // the lookup read the folder and found no such name
    const auto lookUp = [&] {
        target = platform::ResolvePath(briefcasePath);
        folderSeen = target && target->lastMissing;
        if (target) target = CounterpartOf(*target, name, officePath);
        exists = target && !target->lastMissing && TrackedFile::Exists(*target) != 0;
    };
    lookUp();
    if (entered && !exists && !folderSeen) {
        EnsureDirectory(*directory);  // gone meanwhile: made again, as always
        lookUp();
    }
    if (!target) return FailedWith(Status::kCopyFailed);  // a link out of the drive, say
    if (exists) {
        // Unforced, an existing copy is never replaced, even an older one.
        if (force == kUnforced) {
            source.Close();
            Outcome compared = CompareFiles(handle, officePath, target->dos);
            // A copy found under another case is another file's.
            const std::string_view found = LastNameOf(target->dos);
            if (found != name) compared.collidesWith = found;
            return compared;
        }
        // A copy that is the office file itself (a hard link, a link inside
        // the drive) already holds its bytes: nothing to write.
        const std::optional<platform::ResolvedPath> office = platform::ResolvePath(officePath);
        if (office && NameOneFile(*office, *target)) return Status::kIdentical;
    }
    // Forced, an old copy is not removed first: the new one takes its place
    // only once whole and verified, so a failed copy leaves the old one as it
    // was.
    CopyFacts made;
    const Outcome copied = source.CopyOpenVerifiedTo(*target, made);
    source.Close();
    if (copied.status == Status::kNotIdentical) return Status::kNotIdentical;
    if (!copied.Succeeded()) {
        Outcome failed{Status::kCopyFailed, copied.cause};
        if (copied.cause.refusal == platform::Refusal::kCaseCollision)
            failed.collidesWith = OtherCaseName(briefcasePath, name);
        return failed;
    }
    if (ProgressObserver* observer = GetProgressObserver()) {
        const std::string office(officePath);
        observer->OnCopyMade(office.c_str(), target->dos.c_str(), made);
    }
    return Status::kSuccess;
}

}  // namespace kwdll
