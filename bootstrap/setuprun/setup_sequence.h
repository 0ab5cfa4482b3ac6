// The bootstrap's one pass: extract the installer and its support library,
// start the installer, wait, clean up; or show why it could not.
#pragma once

namespace setuprun {

inline constexpr const char* kCaption = "Tolvane Setup";
inline constexpr const char* kInstallerArchive = "INSTALL.BIN";
inline constexpr const char* kSupportArchive = "QRZ3D.BIN";
inline constexpr const char* kSupportLibrary = "QRZ3D.DLL";
inline constexpr const char* kTempPrefix = "INS";
inline constexpr const char* kInfExtension = ".INF";
inline constexpr const char* kInfSwitch = "/I:";

// Exit codes besides the installer's own: the bootstrap itself failed (after
// its message), and 128 + N when signal N told it to quit.
inline constexpr int kExitBootstrapFailed = 1;
inline constexpr int kExitQuitBase = 128;

// Runs the pass and returns the program's exit code: the installer's own exit
// status when it ran (128 + N when signal N ended it), kExitBootstrapFailed,
// or kExitQuitBase + N when signal N asked the bootstrap to quit.
int RunSetup();

}  // namespace setuprun
