// briefcase: the command-line host of the briefcase library.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <exception>
#include <map>
#include <string>
#include <vector>

#include "briefcase/drives/drive_variable.h"
#include "cli_support.h"

int main(int argc, char** argv) {
    // KWDLL_DRIVES gives the table, read on first use, unless --drive replaces it.
    kwdll::UseDriveVariable();
    // The help text describes whichever path style this build uses; only the mapped-drive build
    // mentions KWDLL_DRIVES and --drive.
    const std::string paths =
        briefcase_cli::kDrivesAreMapped
            ? "Paths are DOS paths (C:\\WORK\\REPORT.DOC) or host paths (/..., ./..., ~/...).\n"
              "Drives map to host directories through KWDLL_DRIVES ('C=/home/me;A=/media/usb',\n"
              "default C=/) or --drive, which replaces that table.\n"
            : "Paths are Windows paths (C:\\WORK\\REPORT.DOC) on the system's own drives.\n";
    CLI::App app{
        "briefcase: keep briefcase copies of office files with the KWDLL library.\n" + paths +
            "Exit status: 0 success, 1 a failure (status: differences found), 2 bad arguments\n"
            "or an error that stopped the command.",
        "briefcase"};
    std::vector<std::string> drives;
    // expected(1) with TakeAll keeps every --drive occurrence, each taking one X=DIR value, in
    // command-line order.
    app.add_option("--drive", drives, "Map a drive letter to a host directory (repeatable)")
        ->type_name("X=DIR")
        ->expected(1)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    app.set_version_flag("--version", briefcase_cli::VersionText(),
                         "Print the program's and the library's versions");
    // Exactly one subcommand is required; none, or more than one, is a parse error and ends with
    // the trouble status below.
    app.require_subcommand(1);
    // --drive may also follow the subcommand.
    app.fallthrough();

    // Runners are keyed by the subcommand object CLI11 created. Each setup runs before parsing so
    // that it can bind its options to the state its runner later reads.
    std::map<const CLI::App*, briefcase_cli::Runner> runners;
    for (const briefcase_cli::Registration& command : briefcase_cli::RegisteredCommands()) {
        CLI::App* subcommand = app.add_subcommand(command.name, command.description);
        runners[subcommand] = command.setup(*subcommand);
    }

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& help) {
        // For help and version requests, app.exit prints the text and returns CLI11's own code,
        // which is a success.
        return app.exit(help);
    } catch (const CLI::CallForAllHelp& help) {
        return app.exit(help);
    } catch (const CLI::CallForVersion& version) {
        return app.exit(version);
    } catch (const CLI::ParseError& error) {
        app.exit(error);
        // The parse error is printed by app.exit, but its return value is ignored in favour of the
        // program's trouble status.
        return tools::ExitStatus(tools::ExitCode::kTrouble);
    }

    // The variable's table is used only when no --drive was given, so only then is it checked.
    if (drives.empty()) briefcase_cli::WarnAboutDriveVariable();
    // The drive table must be in place before any runner resolves a path.
    if (!briefcase_cli::ApplyDriveOptions(drives))
        return tools::ExitStatus(tools::ExitCode::kTrouble);
    // get_subcommands gives only the subcommands that were parsed, and require_subcommand(1)
    // limits that to one, so at most one runner runs.
    for (const CLI::App* subcommand : app.get_subcommands()) {
        const auto runner = runners.find(subcommand);
        if (runner == runners.end()) continue;
        // Nothing the host does may end in an abort without a word.
        try {
            return tools::ExitStatus(runner->second());
        } catch (const std::exception& error) {
            std::fprintf(stderr, "briefcase: %s\n", error.what());
            return tools::ExitStatus(tools::ExitCode::kTrouble);
        }
    }
    // Reached only when the parsed subcommand has no registered runner.
    return tools::ExitStatus(tools::ExitCode::kTrouble);
}
