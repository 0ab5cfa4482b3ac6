#include <ostream>

#include "briefcase/common/outcome.h"
#include "briefcase/common/status_codes.h"

namespace kwdll {

namespace {

const char* StatusName(Status status) {
    switch (status) {
        case Status::Success:
            return "Success";
        case Status::BadFileName:
            return "BadFileName";
        case Status::AtEndOfFile:
            return "AtEndOfFile";
        case Status::FileNotOpen:
            return "FileNotOpen";
        case Status::ErrorWriting:
            return "ErrorWriting";
        case Status::BadCommand:
            return "BadCommand";
        case Status::NotIdentical:
            return "NotIdentical";
        case Status::BadParameter:
            return "BadParameter";
        case Status::BadBriefcasePath:
            return "BadBriefcasePath";
        case Status::NoDriveInPath:
            return "NoDriveInPath";
        case Status::CopyFailed:
            return "CopyFailed";
        case Status::Identical:
            return "Identical";
        case Status::OfficeNewer:
            return "OfficeNewer";
        case Status::BriefcaseNewer:
            return "BriefcaseNewer";
        case Status::DifferentSizes:
            return "DifferentSizes";
        case Status::DifferentContents:
            return "DifferentContents";
        case Status::NotInOffice:
            return "NotInOffice";
        case Status::DestinationInUse:
            return "DestinationInUse";
        case Status::CopyCorrupted:
            return "CopyCorrupted";
        case Status::NoAccessToTarget:
            return "NoAccessToTarget";
        case Status::InsufficientMemory:
            return "InsufficientMemory";
        case Status::ListAllocationFailed:
            return "ListAllocationFailed";
        case Status::FirstUnopenable:
            return "FirstUnopenable";
        case Status::SecondUnopenable:
            return "SecondUnopenable";
        case Status::Failure:
            return "Failure";
    }
    return "unnamed";
}

}  // namespace

std::ostream& operator<<(std::ostream& out, Status status) {
    return out << StatusName(status) << " (" << StatusCode(status) << ")";
}

std::ostream& operator<<(std::ostream& out, const Outcome& outcome) {
    out << outcome.status;
    if (outcome.cause) out << ": " << platform::CauseText(outcome.cause);
    return out;
}

}  // namespace kwdll
