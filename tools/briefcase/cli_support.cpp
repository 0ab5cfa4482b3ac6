#include "cli_support.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "briefcase/status_codes.h"
#include "kwdll.h"
#include "platform/dos_text.h"
#include "platform/drives.h"

namespace briefcase_cli {

namespace {

std::vector<Registration>& Registry() {
    static std::vector<Registration> registry;
    return registry;
}

std::string ExpandHome(std::string_view path) {
    if (path.empty() || path.front() != '~') return std::string(path);
    if (path.size() > 1 && path[1] != '/') return std::string(path);  // ~user is not ours to guess
    const char* home = std::getenv("HOME");
    return std::string(home ? home : "") + std::string(path.substr(1));
}

// Absolute and lexically normal, without the trailing separator.
std::string AbsoluteHostPath(std::string_view path) {
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(ExpandHome(path), error);
    if (error) absolute = ExpandHome(path);
    std::string text = absolute.lexically_normal().string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

// True when a host name below the drive's directory holds '\\' or ':'. No
// DOS path names such an entry: as one, "x\\..\\..\\OTHER" would split into
// other names and climb out of its folder.
bool HoldsNonDosName(const std::string& host, char driveLetter) {
    const std::string& root =
        platform::GetDriveTable().roots[static_cast<size_t>(driveLetter - 'A')];
    std::string_view below = host;
    if (root != "/" && below.starts_with(root)) below.remove_prefix(root.size());
    return below.find_first_of("\\:") != std::string_view::npos;
}

}  // namespace

CommandRegistration::CommandRegistration(const char* name, const char* description, Setup setup) {
    Registry().push_back({name, description, setup});
}

std::vector<Registration> RegisteredCommands() {
    std::vector<Registration> commands = Registry();
    std::sort(commands.begin(), commands.end(), [](const Registration& a, const Registration& b) {
        return std::string_view(a.name) < std::string_view(b.name);
    });
    return commands;
}

bool IsNativePath(std::string_view argument) {
    if (!kDrivesAreMapped) return false;
    return argument.starts_with('/') || argument.starts_with("./") || argument.starts_with("../") ||
           argument == "." || argument == ".." || argument.starts_with('~');
}

char DriveLetterOf(std::string_view dosPath) {
    return platform::HasDrivePrefix(dosPath) ? dosPath[0] : '\0';
}

void ReportUnmappedDrive(char letter) {
    const char upper = platform::AsciiUpper(letter);
    if (!kDrivesAreMapped) {
        std::fprintf(stderr, "briefcase: drive %c: does not exist\n", upper);
        return;
    }
    std::fprintf(stderr,
                 "briefcase: drive %c: is not mapped to a directory; map it with --drive %c=DIR "
                 "or KWDLL_DRIVES='%c=/absolute/dir'\n",
                 upper, upper, upper);
}

std::optional<std::string> DosPathArgument(std::string_view argument) {
    if (IsNativePath(argument)) {
        const bool trailing = argument.ends_with('/') || argument == "." || argument == "..";
        const std::string host = AbsoluteHostPath(argument);
        std::string mapped = host;
        std::optional<std::string> dos = platform::DosPathOfHostPath(host);
        if (!dos) {
            // The table may name the directory through a symbolic link, or the
            // argument may: try the resolved form too.
            std::error_code error;
            const std::filesystem::path canonical = std::filesystem::weakly_canonical(host, error);
            if (!error) {
                mapped = canonical.string();
                dos = platform::DosPathOfHostPath(mapped);
            }
        }
        if (!dos) {
            std::fprintf(stderr,
                         "briefcase: %s lies on no mapped drive; map a drive that holds it with "
                         "--drive X=DIR or KWDLL_DRIVES='X=/absolute/dir'\n",
                         host.c_str());
            return std::nullopt;
        }
        if (HoldsNonDosName(mapped, dos->front())) {
            std::fprintf(stderr,
                         "briefcase: %s: a name holding '\\' or ':' cannot be used on a DOS "
                         "drive\n",
                         host.c_str());
            return std::nullopt;
        }
        if (trailing && !dos->ends_with('\\')) *dos += '\\';
        return dos;
    }
    const char letter = DriveLetterOf(argument);
    if (letter != '\0') {
        const int drive = platform::DriveIndex(letter);
        if (drive < 0 || !platform::IsDriveMapped(drive)) {
            ReportUnmappedDrive(letter);
            return std::nullopt;
        }
    } else if (!platform::IsDriveMapped(platform::GetCurrentDrive())) {
        std::fprintf(stderr,
                     "briefcase: no drive is mapped; map one with --drive X=DIR or "
                     "KWDLL_DRIVES='X=/absolute/dir'\n");
        return std::nullopt;
    }
    return std::string(argument);
}

void PrintStatus(kwdll::Status status) {
    const char* text = kwdll::StatusText(status);
    if (text != nullptr && *text != '\0') {
        std::printf("%s\n", text);
    } else {
        std::printf("status %u\n", static_cast<unsigned>(kwdll::StatusCode(status)));
    }
    // Keep the status ahead of any message that follows on standard error.
    std::fflush(stdout);
}

bool ApplyDriveOptions(const std::vector<std::string>& drives) {
    if (drives.empty()) return true;
    if (!kDrivesAreMapped) {
        std::fprintf(stderr,
                     "briefcase: --drive %s: the drives here are the system's own; give a "
                     "folder a drive letter with SUBST instead\n",
                     drives.front().c_str());
        return false;
    }
    std::string mapping;
    for (const std::string& entry : drives) {
        const size_t equals = entry.find('=');
        if (equals != 1 || entry.size() < 3) {
            std::fprintf(stderr, "briefcase: --drive %s: expected X=DIR\n", entry.c_str());
            return false;
        }
        std::error_code error;
        const std::string directory = AbsoluteHostPath(entry.substr(2));
        if (!std::filesystem::is_directory(directory, error)) {
            std::fprintf(stderr, "briefcase: --drive %s: %s is not a directory\n", entry.c_str(),
                         directory.c_str());
            return false;
        }
        if (!mapping.empty()) mapping += ';';
        mapping += entry.substr(0, 2) + directory;
    }
    std::string problem;
    const std::optional<platform::DriveTable> table = platform::ParseDriveTable(mapping, &problem);
    if (!table) {
        std::fprintf(stderr, "briefcase: --drive: %s\n", problem.c_str());
        return false;
    }
    platform::SetDriveTable(*table);
    return true;
}

void WarnAboutDriveVariable() {
    const char* value = kDrivesAreMapped ? std::getenv("KWDLL_DRIVES") : nullptr;
    if (value == nullptr) return;
    const std::vector<std::string> problems = platform::DriveTableProblems(value);
    if (problems.empty()) return;
    for (const std::string& problem : problems) {
        std::fprintf(stderr, "briefcase: warning: KWDLL_DRIVES: %s\n", problem.c_str());
    }
    std::fprintf(stderr,
                 "briefcase: warning: KWDLL_DRIVES is not used, so no drive is mapped from it; "
                 "entries are X=/absolute/dir separated by ';', one per letter (or give "
                 "--drive X=DIR)\n");
}

std::string VersionText() {
    return std::string("briefcase ") + KWSUITE_VERSION + " (KWDLL version " +
           std::to_string(static_cast<unsigned>(KWDLLVERSION())) + ")";
}

}  // namespace briefcase_cli
