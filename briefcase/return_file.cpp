// ReturnFile: a briefcase file back to its office path. The briefcase copy is
// deleted only once the office file holds the same bytes.
#include <optional>
#include <string>

#include "briefcase/file_transfer.h"
#include "briefcase/status_codes.h"
#include "briefcase/tracked_file.h"

namespace kwdll {

uint16_t ReturnFile(const Briefcase& handle, std::string_view briefcasePath, uint16_t force) {
    TrackedFile copy;
    if (copy.Open(briefcasePath, "rb") != kStatusSuccess) return kStatusBadFileName;
    copy.Close();

    // The office path is read from the copy's place below the root, so only a
    // file that really lies there is carried back: "C:\BC\C\..\..\WORK\B.TXT"
    // is an office file, and moving it would delete it.
    if (!handle.Contains(briefcasePath)) return kStatusBadFileName;
    // A path of fewer than three pieces (or too long) names no office file.
    const std::optional<std::string> officePath = handle.OfficePathOf(briefcasePath);
    if (!officePath) return kStatusBadFileName;

    TrackedFile office;
    if (office.Open(*officePath, "rb") != kStatusSuccess) {
        if (force == kUnforced) return kStatusDestinationInUse;
        // Creates the office file (its directory must exist) or truncates one
        // that cannot be read. Not tested: the copy below reports a failure.
        office.Open(*officePath, "wb");
    }
    office.Close();

    const uint16_t comparison = CompareFiles(handle, office.Name(), copy.Name());
    if (force != kUnforced || comparison == kStatusBriefcaseNewer) {
        if (copy.CopyTo(office.Name()) != kStatusSuccess) return kStatusCopyFailed;
        copy.Reopen();
        const uint16_t verified = copy.CompareContents(office.Name());
        copy.Close();
        if (verified != kStatusSuccess) return kStatusNotIdentical;
        copy.CloseAndDelete();
        return kStatusSuccess;
    }

    switch (comparison) {
        case kStatusIdentical:
            copy.CloseAndDelete();
            return kStatusSuccess;
        case kStatusOfficeNewer:
        case kStatusDifferentSizes:
        case kStatusDifferentContents:
            return comparison;
        default:
            return kStatusFailure;
    }
}

}  // namespace kwdll
