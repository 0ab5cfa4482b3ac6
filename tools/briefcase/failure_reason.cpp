/*
 * Turns DOS paths and library outcomes into reason text. HostPathOf maps a DOS path to its host
 * path through platform::ResolvePath and gives a fixed reason for each error it knows. StatusOf,
 * DirectoryProblem, DosPathMissing and WithHostPath all go through HostPathOf and then look the
 * host path up with std::filesystem. ReadFailureReason instead opens the file through
 * platform::Stream and reads it to its end. CaseCollision compares the name found on disk for a
 * briefcase copy with the office path's last component, and AddFailureReason calls it.
 */
#include "failure_reason.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>
#include <vector>

#include "briefcase/briefcase_handle.h"
#include "briefcase/path_text.h"
#include "briefcase/status_codes.h"
#include "platform/cause.h"
#include "platform/dos_error.h"
#include "platform/dos_text.h"
#include "platform/drives.h"
#include "platform/stream.h"

namespace briefcase_cli {

namespace {

namespace fs = std::filesystem;

constexpr const char* kTooLong = "path longer than 255 characters";

std::string Message(std::errc code) {
    return std::make_error_code(code).message();
}

// Returns the part after the last '\\', '/' or ':': "C:\WORK\A.TXT" and "C:A.TXT" both give
// "A.TXT", and a path holding none of them is returned whole.
std::string_view LastComponent(std::string_view dosPath) {
    const size_t separator = dosPath.find_last_of("\\/:");
    return separator == std::string_view::npos ? dosPath : dosPath.substr(separator + 1);
}

// The host path of a DOS path, or the reason there is none.
std::optional<std::string> HostPathOf(std::string_view dosPath, std::string& reason) {
    // "C:" stands for the drive's root in the tree commands' arguments.
    if (dosPath.size() == 2 && platform::HasDrivePrefix(dosPath))
        return HostPathOf(std::string(dosPath) + '\\', reason);
    // A path over the library's length limit is refused before any resolving.
    if (dosPath.size() > kwdll::kMaxPathLength) {
        reason = kTooLong;
        return std::nullopt;
    }
    // The error starts at kNone, so a failed resolve that sets nothing falls through to "not a
    // usable path".
    platform::DosError error = platform::DosError::kNone;
    const std::optional<platform::ResolvedPath> resolved = platform::ResolvePath(dosPath, &error);
    if (resolved) return resolved->host;
    if (error == platform::DosError::kInvalidDrive) {
        reason = "no such drive";
    } else if (error == platform::DosError::kAccessDenied) {
        reason = "a symbolic link leading outside the drive";
    } else {
        reason = "not a usable path";
    }
    return std::nullopt;
}

// The host path of a DOS path and what it is; nullopt with the reason when
// either cannot be had.
std::optional<std::string> StatusOf(std::string_view dosPath, fs::file_status& status,
                                    std::string& reason) {
    std::optional<std::string> host = HostPathOf(dosPath, reason);
    if (!host) return std::nullopt;
    std::error_code error;
    // fs::status follows symbolic links, so a link to a directory counts as a directory here.
    status = fs::status(*host, error);
    if (error) {
        reason = error.message();
        return std::nullopt;
    }
    return host;
}

}  // namespace

std::string ReadFailureReason(std::string_view dosPath) {
    if (dosPath.size() > kwdll::kMaxPathLength) return kTooLong;
    // Clearing first means the cause read after a failed Open is the one this open left, not an
    // earlier one.
    platform::ClearLastCause();
    std::unique_ptr<platform::Stream> file = platform::Stream::Open(dosPath, "rb");
    if (!file) return platform::CauseText(platform::LastCause());
    // Reads 64 KiB chunks until ReadDirect gives 0 at the end or a negative count on failure. The
    // bytes are thrown away; only whether the whole file reads matters.
    std::vector<char> buffer(1 << 16);
    int64_t count = 0;
    while ((count = file->ReadDirect(buffer.data(), buffer.size())) > 0) {
    }
    file->Close();
    return count < 0 ? platform::CauseText(platform::LastCause()) : std::string();
}

std::string DirectoryProblem(std::string_view dosPath) {
    std::string reason;
    fs::file_status status;
    const std::optional<std::string> host = StatusOf(dosPath, status, reason);
    if (!host) return reason;
    // A path that exists but is not a directory gets the standard text for
    // std::errc::not_a_directory.
    if (!fs::is_directory(status)) return Message(std::errc::not_a_directory);
    std::error_code error;
    // Building the iterator opens the directory, and its error is the reason. No entry is read.
    fs::directory_iterator listing(*host, error);
    return error ? error.message() : std::string();
}

bool DosPathMissing(std::string_view dosPath) {
    std::string ignored;
    const std::optional<std::string> host = HostPathOf(dosPath, ignored);
    // A path that cannot be mapped at all (no such drive, too long) does not count as missing.
    if (!host) return false;
    std::error_code error;
    // symlink_status does not follow links, so a dangling link counts as something that exists.
    return fs::symlink_status(*host, error).type() == fs::file_type::not_found;
}

std::string WithHostPath(std::string_view dosPath) {
    std::string ignored;
    const std::optional<std::string> host = HostPathOf(dosPath, ignored);
    return std::string(dosPath) + (host ? " (" + *host + ")" : std::string());
}

// Empty when the copy has no path, or when its last component is missing on disk. An exact name
// match is the same file, and names that differ beyond case are unrelated. Example: office
// "C:\WORK\Notes.txt" with "NOTES.TXT" on disk gives "a case collision with NOTES.TXT".
std::string CaseCollision(const kwdll::Briefcase& handle, std::string_view officePath) {
    const std::optional<std::string> copy = handle.BriefcasePathOf(officePath);
    if (!copy) return {};
    const std::optional<platform::ResolvedPath> resolved = platform::ResolvePath(*copy);
    if (!resolved || resolved->lastMissing) return {};
    const std::string found = fs::path(resolved->host).filename().string();
    const std::string_view wanted = LastComponent(officePath);
    if (found == wanted || !platform::EqualIgnoringCase(found, wanted)) return {};
    return "a case collision with " + found;
}

std::string AddFailureReason(const kwdll::Briefcase& handle, std::string_view officePath,
                             const kwdll::Outcome& outcome) {
    // The range counts on the comparison statuses being declared from Identical to
    // DifferentContents in that order.
    const bool comparison = outcome.status >= kwdll::Status::Identical &&
                            outcome.status <= kwdll::Status::DifferentContents;
    if (comparison || outcome.cause.refusal == platform::Refusal::kCaseCollision) {
        // Compared with, or kept from writing over, a copy in another case:
        // named when it is another file's.
        std::string collision = CaseCollision(handle, officePath);
        // For a comparison, the collision text is the whole reason, even when it is empty. For a
        // case-collision refusal with no other file found, the library's cause is used.
        if (!collision.empty() || comparison) return collision;
    }
    return platform::CauseText(outcome.cause);
}

std::string ReturnFailureReason(const kwdll::Outcome& outcome) {
    // This hint is given only for DestinationInUse with no refusal and a file-not-found error.
    // Every other outcome uses the library's cause.
    if (outcome.status == kwdll::Status::DestinationInUse &&
        outcome.cause.refusal == platform::Refusal::kNone &&
        outcome.cause.error == platform::DosError::kFileNotFound)
        return "(the office file does not exist; --force creates it)";
    return platform::CauseText(outcome.cause);
}

std::string UnnamableReason(std::string_view hostName) {
    const size_t at = hostName.find_first_of("\\:");
    // When the name holds neither character, ':' is the one named.
    const char held = at == std::string_view::npos ? ':' : hostName[at];
    return std::string("its name holds '") + held +
           "', which no DOS path can carry; rename it to keep it in the briefcase";
}

}  // namespace briefcase_cli
