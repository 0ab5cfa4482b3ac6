#include "setup_sequence.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "bootstrap/archive.h"
#include "bootstrap/dos_file.h"
#include "bootstrap/extract_result.h"
#include "bootstrap/launch.h"
#include "bootstrap/lzhuf_decoder.h"
#include "bootstrap/path_check.h"
#include "bootstrap/path_helpers.h"
#include "bootstrap/printable_text.h"
#include "message_box.h"
#include "platform/process.h"
#include "platform/self_path.h"
#include "platform/temp_files.h"
#include "volume_prompt.h"

namespace setuprun {

namespace {

// What the extraction callback needs beyond the 32 bits of user data the
// archive reader passes through, and what it found out.
struct Session {
    platform::QuitWatch& watch;
    // Where each volume was read from, the first volume's file first; a disk
    // the user inserted is read at the first volume's path again.
    std::vector<std::string> volumes;
    std::string cause;         // why a volume change failed, for the message
    uint32_t cancelledAt = 0;  // the disk whose request the user cancelled
};

// The one pass running in this process (the callback has no room for a pointer).
Session* gSession = nullptr;

// Lets every block through until a quit request comes. At a volume change it
// names the volume beside the first when there is one, and otherwise asks for
// the next disk and reads the same path again.
int16_t OnExtract(uint8_t* buffer, uint16_t size, bootstrap::ArchiveHeader*, uint16_t volume,
                  uint32_t) {
    Session& session = *gSession;
    if (session.watch.Requested() != 0) return 0;
    if (volume == 0) return 1;

    std::string path(reinterpret_cast<const char*>(buffer));
    const uint32_t number = uint32_t{volume} + 1;
    switch (FindNextVolume(path, number, session.watch)) {
        case NextVolume::kBeside:
            if (path.size() >= size) {
                session.cause = "the path of volume " + std::to_string(number) + " is too long";
                return 0;
            }
            std::copy(path.begin(), path.end(), buffer);
            buffer[path.size()] = '\0';
            session.volumes.push_back(path);
            return 1;
        case NextVolume::kInserted:
            session.volumes.push_back(path + " (disk " + std::to_string(number) + ")");
            return 1;
        case NextVolume::kCancelled:
            session.cause = "the request for disk " + std::to_string(number) + " was cancelled";
            session.cancelledAt = number;
            return 0;
        case NextVolume::kNoWayToAsk:
            session.cause = "the archive continues on disk " + std::to_string(number) + ", " +
                            path + "." + std::to_string(number) +
                            " is not beside it, and there is no terminal or display to ask for "
                            "the disk on";
            return 0;
        case NextVolume::kQuit:
            return 0;
    }
    return 0;
}

std::string WithFileName(std::string path, std::string_view name) {
    path.replace(bootstrap::FileNamePart(path), std::string::npos, name);
    return path;
}

std::string WithExtension(std::string path, std::string_view extension) {
    path.replace(bootstrap::ExtensionPart(path), std::string::npos, extension);
    return path;
}

std::string FolderOf(const std::string& path) {
    return path.substr(0, bootstrap::FileNamePart(path));
}

void DeleteExtracted(const std::string& path) {
    if (!path.empty()) bootstrap::DosDelete(path.c_str());
}

// Removes what was extracted and the private folder.
void CleanUp(const std::string& tempPath, const std::string& supportTarget) {
    DeleteExtracted(supportTarget);
    DeleteExtracted(tempPath);
    if (!tempPath.empty()) platform::RemoveTempDirectoryIfEmpty(tempPath);
}

const char* StartFailureText(platform::DosError error) {
    switch (error) {
        case platform::DosError::kFileNotFound:
            return "file not found";
        case platform::DosError::kPathNotFound:
            return "path not found";
        case platform::DosError::kAccessDenied:
            return "access denied (it may not be allowed to run from the temporary folder)";
        case platform::DosError::kNotEnoughMemory:
            return "not enough memory";
        case platform::DosError::kBadFormat:
            return "not a program this system can start (no interpreter line, or a foreign "
                   "format)";
        default:
            return "the system could not start it";
    }
}

// The file a failed extraction is reported against: the volume it ended in
// when that was not the first, or, when the whole file's check value or size
// is wrong, the archive with the number of volumes it was read from.
std::string FaultyFile(const bootstrap::ExtractResult& result, const Session& session,
                       const std::string& archivePath) {
    using Status = bootstrap::ExtractResult::Status;
    if (result.status == Status::kCrcMismatch || result.status == Status::kSizeMismatch) {
        if (session.volumes.size() <= 1) return archivePath;
        return archivePath + " (read from " + std::to_string(session.volumes.size()) + " volumes)";
    }
    if (result.volume < session.volumes.size()) return session.volumes[result.volume];
    return archivePath;
}

// The cause of a failed first extraction.
std::string ExtractionCause(const bootstrap::ExtractResult& result, const Session& session,
                            const std::string& archivePath, const std::string& tempPath) {
    if (!session.cause.empty()) return archivePath + ": " + session.cause;
    if (result == bootstrap::ExtractResult::kDiskFull) {
        return "cannot write the installer into " + FolderOf(tempPath) + ": disk full";
    }
    return FaultyFile(result, session, archivePath) + ": " + bootstrap::ExtractResultCause(result);
}

}  // namespace

int RunSetup() {
    // From here on a quit request waits until the pass can undo its work.
    platform::QuitWatch watch;
    const std::string archivePath = WithFileName(platform::SelfExecutablePath(), kInstallerArchive);
    Session session{watch, {archivePath}, {}, 0};
    gSession = &session;
    struct EndSession {
        ~EndSession() { gSession = nullptr; }
    } endSession;

    bootstrap::ResetDecoder();

    std::string tempPath;
    std::string cause;
    bootstrap::ExtractResult result =
        bootstrap::ExtractResultFromDos(platform::CreatePrivateTempFile(kTempPrefix, tempPath));
    if (result != bootstrap::ExtractResult::kOk) {
        cause = "cannot make a private folder in " + platform::TempFolderRoot() +
                " (set TMPDIR to a writable folder): " + bootstrap::ExtractResultCause(result);
    } else {
        result = bootstrap::ExtractArchive(archivePath.c_str(), tempPath.c_str(), OnExtract, 0);
        if (result != bootstrap::ExtractResult::kOk)
            cause = ExtractionCause(result, session, archivePath, tempPath);
    }
    if (const int quit = watch.Requested(); quit != 0) {
        CleanUp(tempPath, {});
        return kExitQuitBase + quit;
    }

    if (result == bootstrap::ExtractResult::kOk) {
        const std::string supportTarget = WithFileName(tempPath, kSupportLibrary);
        const std::string supportSource =
            WithFileName(platform::SelfExecutablePath(), kSupportArchive);
        // A missing or damaged support archive does not stop the installation.
        bootstrap::ExtractArchive(supportSource.c_str(), supportTarget.c_str(), OnExtract, 0);
        if (const int quit = watch.Requested(); quit != 0) {
            CleanUp(tempPath, supportTarget);
            return kExitQuitBase + quit;
        }

        const std::string infPath = WithExtension(platform::SelfExecutablePath(), kInfExtension);
        const bootstrap::LaunchResult launch =
            bootstrap::LaunchAndWait(tempPath, kInfSwitch + infPath, watch);
        if (launch.end == bootstrap::LaunchResult::End::kQuitRequested) {
            // The installer goes on running and needs its files.
            return kExitQuitBase + launch.status;
        }
        CleanUp(tempPath, supportTarget);
        if (launch.end == bootstrap::LaunchResult::End::kExited) return launch.status;
        ShowNotice({"Unable to start installer.  DOS error #" +
                        std::to_string(platform::DosErrorNumber(launch.startError)) + ".",
                    "cannot start " + tempPath + ": " + StartFailureText(launch.startError),
                    {}},
                   kCaption, watch);
        return kExitBootstrapFailed;
    }

    // The temporary file may hold part of the installer.
    CleanUp(tempPath, {});
    Notice notice;
    if (bootstrap::PathStatus(archivePath).kind != bootstrap::PathKind::kFile) {
        notice.message = "Unable to access file \"" + archivePath + "\".";
    } else {
        notice.message = "Unable to start installer.  DOS error #" +
                         std::to_string(bootstrap::ExtractResultNumber(result)) + ".";
    }
    notice.cause = cause;
    // Cancelling the disk request is the user's choice, not a fault to explain.
    if (session.cancelledAt != 0)
        notice.dialogText =
            "Installation cancelled at disk " + std::to_string(session.cancelledAt) + ".";
    ShowNotice(notice, kCaption, watch);
    if (const int quit = watch.Requested(); quit != 0) return kExitQuitBase + quit;
    return kExitBootstrapFailed;
}

}  // namespace setuprun
