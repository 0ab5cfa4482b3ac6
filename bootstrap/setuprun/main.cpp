// setuprun: the installer bootstrap. Started from an installation medium, it
// extracts the installer from INSTALL.BIN beside itself, starts it with the
// path of its own .INF file, waits for it, and removes what it extracted.
#include <cstdio>
#include <cstring>

#include "setup_sequence.h"

#ifndef SETUPRUN_VERSION
#define SETUPRUN_VERSION "0"
#endif

namespace {

void PrintHelp() {
    std::printf(
        "Usage: setuprun\n"
        "\n"
        "The installer bootstrap of an installation medium. It reads no arguments:\n"
        "it extracts the installer from INSTALL.BIN beside its own executable and\n"
        "the support library from QRZ3D.BIN into a private temporary directory,\n"
        "starts the installer with \"/I:\" and the path of the .INF file that bears\n"
        "its own name, waits until the installer has ended and deletes both files.\n"
        "An archive in several volumes is read from INSTALL.BIN.2, INSTALL.BIN.3, ...\n"
        "beside the first; without them it asks for the next disk (in a dialog when\n"
        "DISPLAY is set and zenity is installed, otherwise on the terminal) and reads\n"
        "INSTALL.BIN again. When the installer cannot be extracted or started it\n"
        "reports why (on standard error, and in a dialog when it can).\n"
        "\n"
        "SIGINT, SIGTERM or SIGHUP while it waits ends it at once and leaves the\n"
        "installer running with its files in place; during the extraction it removes\n"
        "what it extracted first.\n"
        "\n"
        "Exit code: the installer's own (128+N when signal N ended it); 1 when the\n"
        "bootstrap failed (after its message); 128+N when signal N told it to quit.\n"
        "\n"
        "  --help     show this text\n"
        "  --version  show the version\n");
}

}  // namespace

int main(int argc, char** argv) {
    // A bootstrap is started without arguments; these two only answer someone
    // who runs it by hand to see what it is. Anything else is ignored.
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        PrintHelp();
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("setuprun %s\n", SETUPRUN_VERSION);
        return 0;
    }
    return setuprun::RunSetup();
}
