// briefcase subst ROOT: the drive-substitution texts for a briefcase's
// drive-letter directories and the removal texts for the letters its in-use
// marker lists. Texts only: nothing is run and nothing is changed.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <memory>
#include <string>

#include "briefcase/common/briefcase_handle.h"
#include "briefcase/drives/drive_mapping.h"
#include "briefcase/tree/host_lists.h"
#include "cli_support.h"
#include "dos_argument.h"

namespace {

tools::ExitCode Run(const std::string& argument) {
    const std::optional<std::string> root =
        briefcase_cli::RootArgument(argument, briefcase_cli::RootNeed::kReadable);
    if (!root) return tools::ExitCode::kTrouble;
    const kwdll::Briefcase briefcase(*root);

    // The marker is only read: its letters follow the substitution texts.
    for (const kwdll::DriveLetterEntry& entry : kwdll::DriveLetterDirectories(briefcase)) {
        std::printf("%s\n", kwdll::SubstitutionText(briefcase.Root(), entry.name).c_str());
        if (kwdll::DriveSelectable(entry.name[0])) {
            std::printf(kwdll::kDriveInUseWarning, entry.name[0]);
        }
    }

    for (const kwdll::DriveLetterEntry& entry : kwdll::InUseLetters(briefcase)) {
        std::printf("%s\n", kwdll::RemovalText(entry.name[0]).c_str());
    }
    return tools::ExitCode::kSuccess;
}

briefcase_cli::Runner Setup(CLI::App& command) {
    auto root = std::make_shared<std::string>();
    command.add_option("ROOT", *root, "Briefcase root directory (DOS or host path)")->required();
    return [root] { return Run(*root); };
}

const briefcase_cli::CommandRegistration registered{
    "subst",
    "Print the SUBST texts for a briefcase's drive-letter directories and the removal texts "
    "for the letters in its in-use marker (nothing is run)",
    Setup};

}  // namespace
