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

    // A path of fewer than three pieces (or too long) names no office file.
    const std::optional<std::string> officePath = handle.OfficePathOf(briefcasePath);
    if (!officePath) return kStatusBadFileName;

    TrackedFile office;
    if (office.Open(*officePath, "rb") != kStatusSuccess) {
        if (force == kUnforced) return kStatusDestinationInUse;
        // Forced, a missing or unreadable office file is not created or
        // emptied first: the copy takes its place only once whole. Its
        // directory must exist; nothing creates it.
    }
    office.Close();

    const uint16_t comparison = CompareFiles(handle, *officePath, copy.Name());
    if (force != kUnforced || comparison == kStatusBriefcaseNewer) {
        if (copy.CopyTo(*officePath) != kStatusSuccess) return kStatusCopyFailed;
        copy.Reopen();
        const uint16_t verified = copy.CompareContents(*officePath);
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
