// briefcase drives: the drive table as the library sees it: each letter with
// its host folder, fixed or removable, its free bytes, and which fixed drive
// holds BRIEFCAS in its root.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <string>

#include "briefcase/common/directory_primitives.h"
#include "briefcase/drives/drive_mapping.h"
#include "cli_support.h"
#include "platform/drives.h"

namespace {

tools::ExitCode Run() {
    // A zero letter means no drive is mapped at all; that is still exit 0, and no table is
    // printed.
    const char last = kwdll::LastDriveLetter();
    if (last == 0) {
        std::printf("No drive is mapped.\n");
        return tools::ExitCode::kSuccess;
    }
    std::printf("%-6s %-10s %12s  %s\n", "Drive", "Kind", "Free bytes", "Host folder");
    const platform::DriveTable& table = platform::GetDriveTable();
    // Every drive index is visited and the unmapped ones are skipped; the index gives the letter,
    // so index 2 prints as C.
    for (int drive = 0; drive < platform::kDriveCount; ++drive) {
        if (!platform::IsDriveMapped(drive)) continue;
        const char letter = static_cast<char>('A' + drive);
        const bool fixed = kwdll::IsFixedDrive(letter);
        // The free bytes are asked for with the bare letter as a one-character path.
        const uint32_t freeBytes = kwdll::DiskSpaceFree(std::string(1, letter));
        std::printf("%c:     %-10s %12lu  %s\n", letter, fixed ? "fixed" : "removable",
                    static_cast<unsigned long>(freeBytes),
                    table.roots[static_cast<size_t>(drive)].c_str());
    }
    std::printf("Last drive: %c:\n", last);
    const char found = kwdll::FindBriefcaseDrive();
    // Zero means that no drive was found holding the briefcase directory.
    if (found != 0) {
        std::printf("%s on drive: %c: (%c:\\%s)\n", kwdll::kBriefcaseDirectoryName, found, found,
                    kwdll::kBriefcaseDirectoryName);
    } else {
        std::printf("%s on drive: none (no fixed drive holds it in its root)\n",
                    kwdll::kBriefcaseDirectoryName);
    }
    return tools::ExitCode::kSuccess;
}

briefcase_cli::Runner Setup(CLI::App&) {
    return [] { return Run(); };
}

const briefcase_cli::CommandRegistration registered{
    "drives",
    "List the mapped drives (A and B removable, the others fixed) with their free bytes, and "
    "the fixed drive whose root holds BRIEFCAS",
    Setup};

}  // namespace
