// arcv: the media builder. Packs one file into an installer archive (stored
// or compressed, in chunks, over volumes), lists, tests and extracts archives.
#include <CLI/CLI.hpp>
#include <string>

#include "commands.h"

int main(int argc, char** argv) {
    CLI::App app{"arcv: build, list, test and extract installer archives (ARCV format)"};
    app.set_version_flag("--version", std::string("arcv ") + KWSUITE_VERSION,
                         "Print the program's version");
    app.require_subcommand(1);
    tools::ExitCode exitCode = tools::ExitCode::kSuccess;
    arcv::AddPackCommand(app, exitCode);
    arcv::AddListCommand(app, exitCode);
    arcv::AddExtractCommands(app, exitCode);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        const int code = app.exit(e);
        return tools::ExitStatus(code == 0 ? tools::ExitCode::kSuccess : tools::ExitCode::kTrouble);
    }
    return tools::ExitStatus(exitCode);
}
