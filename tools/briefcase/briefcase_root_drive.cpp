/*
 * Turns a briefcase-root argument into a DOS path of the form X:\NAME and checks that copies can
 * be kept under it. For a host folder, its parent is matched to a drive letter in the platform
 * drive table, or given the first free letter, which is written back to the table. RootTakesCopies
 * prints why a root is refused; LiesBelowRoot asks the briefcase library whether a path falls
 * inside a root.
 */
#include "briefcase_root_drive.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "briefcase/briefcase_handle.h"
#include "briefcase/path_text.h"
#include "cli_support.h"
#include "platform/drives.h"

namespace briefcase_cli {

namespace {

namespace fs = std::filesystem;

// Equal text counts at once; otherwise both must name the same existing object, and any error from
// the check counts as different.
bool SameDirectory(const std::string& a, const std::string& b) {
    if (a == b) return true;
    std::error_code error;
    return fs::equivalent(a, b, error) && !error;
}

}  // namespace

bool RootTakesCopies(std::string_view dosRoot) {
    std::string held(dosRoot);
    // With the trailing backslash dropped, "X:\NAME\" and "X:\NAME" are checked alike.
    kwdll::DropTrailingBackslash(held);
    switch (kwdll::RootFaultOf(held)) {
        case kwdll::RootFault::kNone:
            return true;
        case kwdll::RootFault::kTooLong:
            std::fprintf(stderr, "briefcase: briefcase root %s is longer than %zu characters\n",
                         held.c_str(), kwdll::kMaxRootLength);
            return false;
        case kwdll::RootFault::kDriveRoot:
            std::fprintf(stderr,
                         "briefcase: %s: a briefcase root is a directory, not a drive's root\n",
                         held.c_str());
            return false;
        case kwdll::RootFault::kTooDeep:
            // Copies are kept as ROOT\<drive>\<office path> and read back from
            // the third piece of their path: below a deeper root none would
            // ever come back.
            std::fprintf(stderr,
                         "briefcase: %s: a briefcase root is a folder in a drive's root "
                         "(X:\\NAME): below a deeper one, copies could never be returned%s\n",
                         held.c_str(),
                         kDrivesAreMapped ? "; give it as a host folder, which gets a drive letter"
                                          : "; give a deeper folder a drive letter with SUBST");
            return false;
    }
    return false;
}

std::optional<std::string> BriefcaseRootOnDrive(std::string_view argument) {
    if (!IsNativePath(argument)) {
        std::optional<std::string> root = DosPathArgument(argument);
        if (!root || !RootTakesCopies(*root)) return std::nullopt;
        return root;
    }

    std::string expanded(argument);
    // A leading ~ is replaced with HOME, or with nothing when HOME is unset.
    if (expanded.starts_with('~')) {
        const char* home = std::getenv("HOME");
        expanded = std::string(home ? home : "") + expanded.substr(1);
    }
    std::error_code error;
    fs::path host = fs::absolute(expanded, error).lexically_normal();
    // "/data/brief/" normalises with an empty file name; its parent path is "/data/brief", so the
    // root is still the brief folder.
    if (!host.has_filename()) host = host.parent_path();  // a trailing '/'
    const std::string name = host.filename().string();
    const std::string parent = host.parent_path().string();
    if (name.empty() || name == "." || name == ".." || parent.empty()) {
        std::fprintf(stderr, "briefcase: %s: a briefcase root is a folder inside another folder\n",
                     std::string(argument).c_str());
        return std::nullopt;
    }
    // Only the parent must exist; the root folder itself may still be missing.
    if (!fs::is_directory(parent, error)) {
        std::fprintf(stderr, "briefcase: %s: the folder %s does not exist\n",
                     std::string(argument).c_str(), parent.c_str());
        return std::nullopt;
    }

    platform::DriveTable table = platform::GetDriveTable();
    int drive = -1;
    // A letter already mapped to the parent is reused, so naming the same root again adds no new
    // mapping.
    for (int index = 0; index < platform::kDriveCount && drive < 0; ++index) {
        if (!table.roots[index].empty() && SameDirectory(table.roots[index], parent)) drive = index;
    }
    if (drive < 0) {
        for (int index = 0; index < platform::kDriveCount && drive < 0; ++index) {
            if (table.roots[index].empty()) drive = index;
        }
        if (drive < 0) {
            std::fprintf(stderr,
                         "briefcase: every drive letter is in use; map %s with --drive X=DIR\n",
                         parent.c_str());
            return std::nullopt;
        }
        table.roots[drive] = parent;
        platform::SetDriveTable(table);
    }
    // Index 0 is drive A: a host folder /data/brief whose parent has index 3 becomes "D:\brief".
    std::string root = std::string(1, static_cast<char>('A' + drive)) + ":\\" + name;
    if (!RootTakesCopies(root)) return std::nullopt;  // a name too long
    return root;
}

bool LiesBelowRoot(std::string_view dosPath, std::string_view dosRoot) {
    // Both resolved as the library opens them: "..", a drive's current
    // directory and links inside the drive cannot pass for a place below it.
    std::string root(dosRoot);
    // Copied into a string so that the handle gets a zero-terminated buffer.
    const kwdll::Briefcase handle(root.data());
    return handle.Contains(dosPath);
}

}  // namespace briefcase_cli
