/*
 * Stream output for statuses and outcomes. A status prints as its name followed by StatusCode's
 * number in parentheses, and an outcome adds its cause text when it holds one.
 */
#include <ostream>

#include "briefcase/common/outcome.h"
#include "briefcase/common/status_codes.h"

namespace kwdll {

namespace {

// Each enumerator is named in a switch without a default label, so a compiler can warn when an
// enumerator is added without a name.
const char* StatusName(Status status) {
    switch (status) {
        case Status::kSuccess:
            return "Success";
        case Status::kBadFileName:
            return "BadFileName";
        case Status::kAtEndOfFile:
            return "AtEndOfFile";
        case Status::kFileNotOpen:
            return "FileNotOpen";
        case Status::kErrorWriting:
            return "ErrorWriting";
        case Status::kBadCommand:
            return "BadCommand";
        case Status::kNotIdentical:
            return "NotIdentical";
        case Status::kBadParameter:
            return "BadParameter";
        case Status::kBadBriefcasePath:
            return "BadBriefcasePath";
        case Status::kNoDriveInPath:
            return "NoDriveInPath";
        case Status::kCopyFailed:
            return "CopyFailed";
        case Status::kIdentical:
            return "Identical";
        case Status::kOfficeNewer:
            return "OfficeNewer";
        case Status::kBriefcaseNewer:
            return "BriefcaseNewer";
        case Status::kDifferentSizes:
            return "DifferentSizes";
        case Status::kDifferentContents:
            return "DifferentContents";
        case Status::kNotInOffice:
            return "NotInOffice";
        case Status::kDestinationInUse:
            return "DestinationInUse";
        case Status::kCopyCorrupted:
            return "CopyCorrupted";
        case Status::kNoAccessToTarget:
            return "NoAccessToTarget";
        case Status::kInsufficientMemory:
            return "InsufficientMemory";
        case Status::kListAllocationFailed:
            return "ListAllocationFailed";
        case Status::kFirstUnopenable:
            return "FirstUnopenable";
        case Status::kSecondUnopenable:
            return "SecondUnopenable";
        case Status::kFailure:
            return "Failure";
    }
    // A value cast from an integer that matches no enumerator falls through the switch and prints
    // as "unnamed" along with its number.
    return "unnamed";
}

}  // namespace

std::ostream& operator<<(std::ostream& out, Status status) {
    return out << StatusName(status) << " (" << StatusCode(status) << ")";
}

std::ostream& operator<<(std::ostream& out, const Outcome& outcome) {
    out << outcome.status;
    // The cause is tested through its boolean conversion, and an empty cause prints the status
    // alone.
    if (outcome.cause) out << ": " << platform::CauseText(outcome.cause);
    return out;
}

}  // namespace kwdll
