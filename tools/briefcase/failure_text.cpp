/*
 * Turns library outcomes and causes into reason text from what the library filled in. The
 * colliding name, the refusal and the DOS or system error all come from the Outcome or Cause, and
 * no path is looked up.
 */
#include "failure_text.h"

#include "briefcase/common/status_codes.h"
#include "platform/dos_error.h"

namespace briefcase_cli {

std::string AddFailureReason(const kwdll::Outcome& outcome) {
    // A named collision wins over every status, including the comparison statuses below.
    if (!outcome.collidesWith.empty()) return "a case collision with " + outcome.collidesWith;
    // A copy compared with: the status says how it relates.
    if (outcome.status >= kwdll::Status::kIdentical &&
        outcome.status <= kwdll::Status::kDifferentContents)
        return {};
    return platform::CauseText(outcome.cause);
}

std::string ReturnFailureReason(const kwdll::Outcome& outcome) {
    if (outcome.status == kwdll::Status::kDestinationInUse &&
        outcome.cause.refusal == platform::Refusal::kNone &&
        outcome.cause.error == platform::DosError::kFileNotFound)
        return "(the office file does not exist; --force creates it)";
    return platform::CauseText(outcome.cause);
}

// A nonzero system error or a refusal has its own text. Otherwise only the DOS error is known, and
// it is shown by the number DosErrorNumber gives.
std::string SkippedDirectoryReason(const platform::Cause& cause) {
    if (cause.system != 0 || cause.refusal != platform::Refusal::kNone)
        return platform::CauseText(cause);
    return "cannot be entered (DOS error " + std::to_string(platform::DosErrorNumber(cause.error)) +
           ")";
}

std::string UnnamableReason(std::string_view hostName) {
    const size_t at = hostName.find_first_of("\\:");
    // When the name holds neither character, ':' is the one named.
    const char held = at == std::string_view::npos ? ':' : hostName[at];
    return std::string("its name holds '") + held +
           "', which no DOS path can carry; rename it to keep it in the briefcase";
}

}  // namespace briefcase_cli
