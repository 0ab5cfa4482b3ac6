/*
 * Turns the root argument of kwsync_open into the DOS root the engine works on, or into a refusal
 * with a status and a reason. FindBriefcaseRoot refuses empty text and text holding a NUL. It
 * sends host-style paths through OnDrive, which reuses or assigns a drive letter for the parent
 * folder by writing the drive table. It then resolves the DOS text, trims trailing backslashes,
 * applies the library's root-shape test and finally checks that the host folder exists. Every
 * refusal is built by Refused, so dosRoot is empty whenever status is not KWSYNC_OK.
 */
#include "briefcase_root.h"

#include <optional>

#include "briefcase/common/briefcase_handle.h"
#include "briefcase/common/path_text.h"
#include "platform/dos_error.h"
#include "platform/drives.h"
#include "platform/host_entry.h"
#include "platform/host_path.h"

namespace kwsync_api {

namespace {

RootFound Refused(kwsync_status status, std::string reason) {
    return {status, "", std::move(reason)};
}

// Only text starting with '/', './' or '../', or exactly '.' or '..', counts as a host path;
// "A:\BC" and a bare "BC" both go on as DOS text.
bool IsHostPath(std::string_view argument) {
    return argument.starts_with('/') || argument.starts_with("./") || argument.starts_with("../") ||
           argument == "." || argument == "..";
}

// Why the host path is no folder, in words; empty when it is one.
std::string FolderProblem(const std::string& host) {
    // A failed lookup returns the platform's own reason; otherwise a directory gives empty text, a
    // missing entry gives "it does not exist" and any other kind gives "not a folder".
    platform::HostEntryKind kind = platform::HostEntryKind::kNothing;
    std::string reason;
    if (platform::HostEntryAt(host, kind, &reason) != platform::DosError::kNone) return reason;
    if (kind == platform::HostEntryKind::kDirectory) return {};
    return kind == platform::HostEntryKind::kNothing ? "it does not exist" : "not a folder";
}

// "/media/usb/BC" -> "A:\BC", mapping A: to /media/usb when no letter has it.
RootFound OnDrive(std::string_view argument) {
    // The full form comes first so that a relative "./BC" still yields a base name and a parent.
    const std::string host = platform::HostFullForm(argument);
    const std::string name = platform::HostBaseName(host);
    // "/" and any path whose base name comes out empty are refused, because the root must sit
    // inside a parent that can get a letter.
    if (platform::IsHostRoot(host) || name.empty()) {
        return Refused(KWSYNC_BAD_ARGUMENT,
                       host + ": a briefcase root is a folder inside another folder");
    }
    const std::string parent = platform::HostParent(host);
    platform::DriveTable table = platform::GetDriveTable();
    int drive = -1;
    // The first letter whose root equals the parent as exact text is reused, and the loop stops
    // there; a parent spelled differently does not match.
    for (int index = 0; index < platform::kDriveCount && drive < 0; ++index) {
        if (table.roots[index] == parent) drive = index;
    }
    if (drive < 0) {
        // The parent is checked only when it needs a new letter; an already mapped parent is used
        // as it stands.
        if (const std::string problem = FolderProblem(parent); !problem.empty()) {
            return Refused(KWSYNC_NO_BRIEFCASE,
                           "the folder " + parent + " cannot be used: " + problem);
        }
        // The first empty slot is taken, index 0 being A.
        for (int index = 0; index < platform::kDriveCount && drive < 0; ++index) {
            if (table.roots[index].empty()) drive = index;
        }
        if (drive < 0) {
            return Refused(KWSYNC_BAD_ARGUMENT, "every drive letter is in use; map " + parent +
                                                    " in KWDLL_DRIVES and give a DOS root");
        }
        // The new mapping stays in the process drive table even if a later check in
        // FindBriefcaseRoot refuses the root.
        table.roots[drive] = parent;
        platform::SetDriveTable(table);
    }
    // Example: a parent at index 2 and the name "BC" give "C:\BC".
    return {KWSYNC_OK, std::string(1, static_cast<char>('A' + drive)) + ":\\" + name, ""};
}

}  // namespace

// Either returns KWSYNC_OK with the trimmed DOS root, or a status (bad argument, or no briefcase
// when a folder is unusable) with a reason that names the offending path.
RootFound FindBriefcaseRoot(std::string_view argument) {
    if (argument.empty()) return Refused(KWSYNC_BAD_ARGUMENT, "no briefcase root given");
    // A string_view can carry an embedded NUL, and such text is refused before any path work.
    if (argument.find('\0') != std::string_view::npos) {
        return Refused(KWSYNC_BAD_ARGUMENT, "the briefcase root holds a NUL character");
    }
    std::string dos(argument);
    if (IsHostPath(argument)) {
        RootFound found = OnDrive(argument);
        if (found.status != KWSYNC_OK) return found;
        dos = found.dosRoot;
    }
    platform::DosError error = platform::DosError::kNone;
    const std::optional<platform::ResolvedPath> resolved = platform::ResolvePath(dos, &error);
    if (!resolved) {
        // Only an unmapped drive gets its own advice; every other resolve failure gets the general
        // reason.
        if (error == platform::DosError::kInvalidDrive) {
            return Refused(KWSYNC_BAD_ARGUMENT,
                           dos +
                               ": its drive is not mapped to a folder; map it in "
                               "KWDLL_DRIVES ('X=/absolute/dir')");
        }
        return Refused(KWSYNC_BAD_ARGUMENT, dos + ": not a usable path");
    }
    // Trailing backslashes are dropped but a bare drive root keeps its own: "A:\BC\\" becomes
    // "A:\BC", while "A:\" stays at size 3.
    std::string root = resolved->dos;
    while (root.size() > 3 && root.ends_with('\\')) root.pop_back();
    // Copies are kept as ROOT\<drive>\<office path>: the root is one folder
    // in a drive's root, or no copy is found again (the library's own test).
    const kwdll::RootFault fault = kwdll::RootFaultOf(root);
    if (fault == kwdll::RootFault::kDriveRoot || fault == kwdll::RootFault::kTooDeep) {
        return Refused(KWSYNC_BAD_ARGUMENT,
                       root +
                           ": a briefcase root is a folder in a drive's root (X:\\NAME); give "
                           "a deeper one as a host folder, which gets a drive letter");
    }
    if (fault == kwdll::RootFault::kTooLong) {
        return Refused(KWSYNC_BAD_ARGUMENT, root + ": a briefcase root is at most " +
                                                std::to_string(kwdll::kMaxRootLength) +
                                                " characters");
    }
    // The host folder is checked last, so a root of the wrong shape is refused for its shape even
    // when it does not exist.
    if (const std::string problem = FolderProblem(resolved->host); !problem.empty()) {
        return Refused(KWSYNC_NO_BRIEFCASE, "the briefcase " + root + " (" + resolved->host +
                                                ") cannot be used: " + problem);
    }
    return {KWSYNC_OK, root, ""};
}

}  // namespace kwsync_api
