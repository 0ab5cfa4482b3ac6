// Shared pieces of the briefcase command: subcommand registration, turning
// arguments into DOS paths through the drive table, and printing results.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "briefcase/common/status_codes.h"
#include "tools/exit_code.h"

namespace CLI {
class App;
}

namespace briefcase_cli {

// A subcommand adds its options to the CLI11 subcommand it is given and
// returns the function that runs it once the command line is parsed and the
// drive table is in force. The runner returns the exit code.
using Runner = std::function<tools::ExitCode()>;
using Setup = Runner (*)(CLI::App& command);

struct Registration {
    const char* name;
    const char* description;
    Setup setup;
};

// Registers a subcommand; define one at namespace scope in each cmd_*.cpp:
//   const briefcase_cli::CommandRegistration registered{"mkdir", "Create ...", Setup};
class CommandRegistration {
  public:
    CommandRegistration(const char* name, const char* description, Setup setup);
};

// Every registered subcommand, in name order.
std::vector<Registration> RegisteredCommands();

// Whether drive letters are this program's table over host folders (--drive,
// KWDLL_DRIVES, a host path given a letter) or, on Windows, the system's own
// drives, where every path typed is a Windows path and names its real file.
#ifdef _WIN32
inline constexpr bool kDrivesAreMapped = false;
#else
inline constexpr bool kDrivesAreMapped = true;
#endif

// Prints the status text of a code on standard output (codes without a text
// print as "status N").
void PrintStatus(kwdll::Status status);

// Installs the drive table from --drive options ("X=DIR", DIR may be relative
// or start with '~'). With no options the table of KWDLL_DRIVES stays. False
// (with a message) when an entry is malformed or its directory does not exist,
// and for any entry where the drives are the system's.
bool ApplyDriveOptions(const std::vector<std::string>& drives);

// Names on standard error every malformed entry of KWDLL_DRIVES: the library
// then maps no drive from it, which would otherwise look like an empty table.
void WarnAboutDriveVariable();

// "briefcase 1.0.0 (KWDLL version 1)".
std::string VersionText();

}  // namespace briefcase_cli
