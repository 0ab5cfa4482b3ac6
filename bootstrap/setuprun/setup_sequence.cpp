#include "setup_sequence.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "bootstrap/archive.h"
#include "bootstrap/dos_file.h"
#include "bootstrap/launch.h"
#include "bootstrap/lzhuf_decoder.h"
#include "bootstrap/path_check.h"
#include "bootstrap/path_helpers.h"
#include "message_box.h"
#include "platform/self_path.h"
#include "platform/temp_files.h"

namespace setuprun {

namespace {

// Lets every block through and, at a volume change, leaves the path as it is:
// a later volume is read by reopening the same path (a medium swapped in the
// same drive).
int16_t PassEverything(uint8_t*, uint16_t, bootstrap::ArchiveHeader*, uint16_t, uint32_t) {
    return 1;
}

std::string WithFileName(std::string path, std::string_view name) {
    path.replace(bootstrap::FileNamePart(path), std::string::npos, name);
    return path;
}

std::string WithExtension(std::string path, std::string_view extension) {
    path.replace(bootstrap::ExtensionPart(path), std::string::npos, extension);
    return path;
}

void DeleteExtracted(const std::string& path) {
    if (!path.empty()) bootstrap::DosDelete(path.c_str());
}

}  // namespace

int RunSetup() {
    bootstrap::ResetDecoder();

    // Like the temporary-name service it stands for, a failure here is not
    // checked: the extraction into an empty path fails and says so.
    std::string tempPath;
    platform::CreatePrivateTempFile(kTempPrefix, tempPath);

    const std::string archivePath = WithFileName(platform::SelfExecutablePath(), kInstallerArchive);
    const int16_t result =
        bootstrap::ExtractArchive(archivePath.c_str(), tempPath.c_str(), PassEverything, 0);

    if (result == 0) {
        const std::string supportTarget = WithFileName(tempPath, kSupportLibrary);
        const std::string supportSource =
            WithFileName(platform::SelfExecutablePath(), kSupportArchive);
        // A missing or damaged support archive does not stop the installation.
        bootstrap::ExtractArchive(supportSource.c_str(), supportTarget.c_str(), PassEverything, 0);

        const std::string infPath = WithExtension(platform::SelfExecutablePath(), kInfExtension);
        if (bootstrap::LaunchAndWait(tempPath, kInfSwitch + infPath) !=
            bootstrap::kLaunchQuitRequested) {
            DeleteExtracted(supportTarget);
            DeleteExtracted(tempPath);
            platform::RemoveTempDirectoryIfEmpty(tempPath);
        }
        return 0;
    }

    // The temporary file may hold part of the installer.
    DeleteExtracted(tempPath);
    platform::RemoveTempDirectoryIfEmpty(tempPath);
    std::string text;
    if (bootstrap::PathStatus(archivePath) != 0) {
        text = "Unable to access file \"" + archivePath + "\".";
    } else {
        text = "Unable to start installer.  DOS error #" + std::to_string(result) + ".";
    }
    ShowMessageBox(text, kCaption);
    return 0;
}

}  // namespace setuprun
