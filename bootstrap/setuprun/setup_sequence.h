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

// Runs the pass. The result is the program's exit code, always 0.
int RunSetup();

}  // namespace setuprun
