// briefcase free PATH: free bytes on the drive named by PATH.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <memory>
#include <string>

#include "cli_support.h"
#include "dos_argument.h"
#include "kwdll.h"
#include "platform/dos_text.h"
#include "platform/drives.h"

namespace {

tools::ExitCode Run(const std::string& argument) {
    const std::optional<std::string> path = briefcase_cli::DosPathArgument(argument);
    if (!path) return tools::ExitCode::kTrouble;
    // The library takes the drive from the first character alone.
    const char letter = platform::AsciiUpper(path->empty() ? '\0' : path->front());
    const int drive = platform::DriveIndex(letter);
    // A letter with no drive index or no mapping is rejected here with exit 2, so the export is
    // only ever called for a mapped drive.
    if (drive < 0 || !platform::IsDriveMapped(drive)) {
        briefcase_cli::ReportUnmappedDrive(letter);
        return tools::ExitCode::kTrouble;
    }
    // Like the export, the path is judged only by its first character; whatever follows it takes
    // no part in the check above.
    const uint32_t bytes = KWDISKSPACEFREE(path->c_str());
    // Cast so that the value matches %lu.
    std::printf("%c: %lu bytes free\n", letter, static_cast<unsigned long>(bytes));
    return tools::ExitCode::kSuccess;
}

briefcase_cli::Runner Setup(CLI::App& command) {
    auto path = std::make_shared<std::string>();
    command
        .add_option("PATH", *path,
                    "A path on the drive (its first character names the drive; host paths are "
                    "mapped first)")
        ->required();
    return [path] { return Run(*path); };
}

const briefcase_cli::CommandRegistration registered{
    "free", "Free bytes on a drive (as the library reports them, at most just under 2 GiB)", Setup};

}  // namespace
