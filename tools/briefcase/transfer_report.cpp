#include "transfer_report.h"

#include <cstdio>

#include "briefcase/status_codes.h"
#include "cli_support.h"
#include "platform/drives.h"

namespace briefcase_cli {

namespace {

// Words for the codes the library has no text for.
const char* StatusWords(kwdll::Status status) {
    switch (status) {
        case kwdll::Status::FirstUnopenable:
            return "First (office) file cannot be opened";
        case kwdll::Status::SecondUnopenable:
            return "Second (briefcase) file cannot be opened";
        case kwdll::Status::Failure:
            return "Files could not be compared";
        default:
            break;
    }
    const char* text = kwdll::StatusText(status);
    return text != nullptr && *text != '\0' ? text : "Unknown status";
}

}  // namespace

std::optional<std::string> FullDosPath(std::string_view argument) {
    if (!kDrivesAreMapped) {
        // A Windows path: the system's current drive and folder complete it.
        std::optional<std::string> path = DosPathArgument(argument);
        if (!path) return path;
        std::optional<std::string> full = platform::FullPath(*path);
        return full ? full : path;
    }
    // A plain relative name (no drive, no backslash) means what it means in
    // the shell: a file below the folder the command runs in.
    const bool hostRelative = !argument.empty() && DriveLetterOf(argument) == '\0' &&
                              argument.find('\\') == std::string_view::npos &&
                              !argument.starts_with('/') && !IsNativePath(argument);
    std::optional<std::string> path =
        DosPathArgument(hostRelative ? "./" + std::string(argument) : std::string(argument));
    if (!path || DriveLetterOf(*path) != '\0') return path;
    const int drive = platform::GetCurrentDrive();
    if (path->starts_with('\\') || path->starts_with('/')) {
        return std::string(1, static_cast<char>('A' + drive)) + ":" + *path;
    }
    std::optional<std::string> current = platform::GetCurrentDirectory(drive);
    if (!current) return path;
    if (!current->ends_with('\\')) *current += '\\';
    return *current + *path;
}

std::optional<std::vector<std::string>> FullDosPaths(const std::vector<std::string>& arguments) {
    std::vector<std::string> paths;
    for (const std::string& argument : arguments) {
        std::optional<std::string> path = FullDosPath(argument);
        if (!path) return std::nullopt;
        paths.push_back(std::move(*path));
    }
    return paths;
}

void PrintOutcome(std::string_view path, kwdll::Status status, const char* exportName,
                  uint16_t value, bool failed, std::string_view reason) {
    std::FILE* stream = failed ? stderr : stdout;
    const char* joint = reason.empty() ? "" : reason.starts_with('(') ? " " : ": ";
    std::fprintf(stream, "%.*s: %s (status %u, %s %u)%s%.*s\n", static_cast<int>(path.size()),
                 path.data(), StatusWords(status), static_cast<unsigned>(kwdll::StatusCode(status)),
                 exportName, static_cast<unsigned>(value), joint, static_cast<int>(reason.size()),
                 reason.data());
    std::fflush(stream);
}

}  // namespace briefcase_cli
