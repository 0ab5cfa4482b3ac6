/*
 * Holds the table of subcommands, installs the drive table from --drive options, warns about a
 * malformed KWDLL_DRIVES, and prints status and version text. Each cmd_*.cpp adds itself to the
 * table through a namespace-scope CommandRegistration, and main reads the table back sorted by
 * name. ApplyDriveOptions must run before any runner, since runners resolve paths through the
 * table it installs.
 */
#include "cli_support.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "briefcase/common/status_codes.h"
#include "dos_argument.h"
#include "kwdll.h"
#include "platform/dos_text.h"
#include "platform/drives.h"

namespace briefcase_cli {

namespace {

std::vector<Registration>& Registry() {
    // A function-local static is built on first use, so registrations made by other files' static
    // initializers find it ready whatever order those files are initialized in.
    static std::vector<Registration> registry;
    return registry;
}

}  // namespace

CommandRegistration::CommandRegistration(const char* name, const char* description, Setup setup) {
    Registry().push_back({name, description, setup});
}

std::vector<Registration> RegisteredCommands() {
    // Sorts a copy, so the registry itself keeps registration order; the names are compared as
    // text, not as pointers.
    std::vector<Registration> commands = Registry();
    std::sort(commands.begin(), commands.end(), [](const Registration& a, const Registration& b) {
        return std::string_view(a.name) < std::string_view(b.name);
    });
    return commands;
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
    // Where the drives are the system's, any --drive fails, and only the first entry is named.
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
        // The '=' must be at index 1 and something must follow it: "D=/x" passes, while "DD=/x",
        // "D=" and "/x" are rejected.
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
        // Rebuilds each entry with its absolute directory, so "D=docs;E=/srv" reaches the parser
        // as "D=/cwd/docs;E=/srv".
        mapping += entry.substr(0, 2) + directory;
    }
    std::string problem;
    // The whole mapping is parsed at once, so the table is replaced only when every entry is
    // accepted; on any failure the earlier table stays.
    const std::optional<platform::DriveTable> table = platform::ParseDriveTable(mapping, &problem);
    if (!table) {
        std::fprintf(stderr, "briefcase: --drive: %s\n", problem.c_str());
        return false;
    }
    platform::SetDriveTable(*table);
    return true;
}

void WarnAboutDriveVariable() {
    // On Windows the variable is never read, so no warning is given there.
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
