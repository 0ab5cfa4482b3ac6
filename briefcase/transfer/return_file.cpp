// ReturnFile: a briefcase file back to its office path. The briefcase copy is
// deleted only once the office file holds the same bytes.
#include <optional>
#include <string>

#include "briefcase/common/outcome.h"
#include "briefcase/common/status_codes.h"
#include "briefcase/common/tracked_file.h"
#include "briefcase/transfer/file_transfer.h"
#include "case_match.h"
#include "platform/cause.h"
#include "platform/drives.h"
#include "platform/name_case.h"
#include "same_file.h"

namespace kwdll {

namespace {
// The system's number for "no such file", which names a missing office file
// on every host (ENOENT is ERROR_FILE_NOT_FOUND's number too).
constexpr int kNoSuchFile = 2;
}  // namespace

Outcome ReturnFile(const Briefcase& handle, std::string_view briefcasePath, Force force) {
    platform::ClearLastCause();
    TrackedFile copy;
    if (copy.Open(briefcasePath, "rb") != Status::kSuccess) return FailedWith(Status::kBadFileName);
    copy.Close();

    // The root is not consulted: the office path comes from the copy's path
    // alone, in its resolved form, whatever root the host passed. A path that
    // resolves out of its briefcase is read the same way:
    // "C:\BC\C\..\..\WORK\B.TXT" is C:\WORK\B.TXT, whose third piece names
    // no drive ("B.TXT:\"), so nothing is written or deleted. (The briefcase
    // program checks that its files lie below its root before it calls this.)
    // A path of fewer than three pieces (or too long) names no office file.
    const std::optional<std::string> mapped = handle.OfficePathOf(briefcasePath);
    const std::optional<platform::ResolvedPath> own = platform::ResolvePath(briefcasePath);
    if (!mapped || !own) return Status::kBadFileName;

    // The office file is looked for under the copy's own name on disk; one in
    // another case is taken only when it is no other copy's office file.
    const std::string_view name = platform::LastName(*own);
    const std::string officePath = mapped->substr(0, mapped->rfind('\\') + 1) + std::string(name);
    platform::ClearLastCause();
    const std::optional<platform::ResolvedPath> lookup = platform::ResolvePath(officePath);
    // No office path to write to (its drive unmapped, a link out of it): why.
    const platform::Cause unresolved = platform::LastCause();
    std::optional<platform::ResolvedPath> office;
    if (lookup) office = CounterpartOf(*lookup, name, own->dos);

    TrackedFile officeFile;
    platform::ClearLastCause();
    const bool readable =
        office && !office->lastMissing && officeFile.Open(office->dos, "rb") == Status::kSuccess;
    officeFile.Close();
    // Why the office file could not be read: a missing one is "not found".
    platform::Cause unreadable = office ? platform::LastCause() : unresolved;
    if (office && office->lastMissing)
        unreadable = {platform::DosError::kFileNotFound, kNoSuchFile};
    // Forced, a missing or unreadable office file is not created or emptied
    // first: the copy takes its place only once whole. Its directory must
    // exist; nothing creates it.
    if (!readable && force == kUnforced) return {Status::kDestinationInUse, unreadable};
    if (!office) return {Status::kCopyFailed, unreadable};

    // One file under both names (a hard link, a link inside the drive): it
    // is neither copied onto itself nor deleted as a finished copy.
    if (!office->lastMissing && NameOneFile(*office, *own)) return Status::kIdentical;

    const Status comparison =
        readable ? CompareFiles(handle, office->dos, copy.Name()).status : Status::kFirstUnopenable;
    if (force != kUnforced || comparison == Status::kBriefcaseNewer) {
        const Outcome copied = copy.CopyTo(*office, TrackedFile::Rights::kKeepTarget);
        if (!copied.Succeeded()) return {Status::kCopyFailed, copied.cause};
        office->lastMissing = false;  // made just now
        platform::ClearLastCause();
        copy.Reopen();
        const Status verified = copy.CompareContents(*office);
        copy.Close();
        if (verified != Status::kSuccess) return FailedWith(Status::kNotIdentical);
        copy.Delete();
        return Status::kSuccess;
    }

    switch (comparison) {
        case Status::kIdentical:
            copy.Delete();
            return Status::kSuccess;
        case Status::kOfficeNewer:
        case Status::kDifferentSizes:
        case Status::kDifferentContents:
            return comparison;
        default:
            return Status::kFailure;
    }
}

}  // namespace kwdll
