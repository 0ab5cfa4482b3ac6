/*
 * Prints one line per file for add, return and compare, naming the status in words with its
 * numeric code and an export value. Failures go to standard error, others to standard output.
 */
#include "transfer_report.h"

#include <cstdio>

#include "briefcase/common/status_codes.h"
#include "cli_support.h"
#include "platform/drives.h"

namespace briefcase_cli {

namespace {

// Words for the codes the library has no text for.
const char* StatusWords(kwdll::Status status) {
    // Only these three statuses get words here; every other status takes the library's text, or
    // "Unknown status" when that text is null or empty.
    switch (status) {
        case kwdll::Status::kFirstUnopenable:
            return "First (office) file cannot be opened";
        case kwdll::Status::kSecondUnopenable:
            return "Second (briefcase) file cannot be opened";
        case kwdll::Status::kFailure:
            return "Files could not be compared";
        default:
            break;
    }
    const char* text = kwdll::StatusText(status);
    return text != nullptr && *text != '\0' ? text : "Unknown status";
}

}  // namespace

void PrintOutcome(std::string_view path, kwdll::Status status, const char* exportName,
                  uint16_t value, bool failed, std::string_view reason) {
    std::FILE* stream = failed ? stderr : stdout;
    // Example: a reason "Permission denied" is joined as ": Permission denied", a reason "(kept)"
    // as " (kept)"; an empty reason adds nothing.
    const char* joint = reason.empty() ? "" : reason.starts_with('(') ? " " : ": ";
    std::fprintf(stream, "%.*s: %s (status %u, %s %u)%s%.*s\n", static_cast<int>(path.size()),
                 path.data(), StatusWords(status), static_cast<unsigned>(kwdll::StatusCode(status)),
                 exportName, static_cast<unsigned>(value), joint, static_cast<int>(reason.size()),
                 reason.data());
    // Flushed at once so that lines on the two streams come out in the order they were printed.
    std::fflush(stream);
}

}  // namespace briefcase_cli
