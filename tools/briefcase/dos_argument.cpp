#include "dos_argument.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "briefcase/common/briefcase_handle.h"
#include "briefcase/common/path_text.h"
#include "cli_support.h"
#include "platform/dos_text.h"
#include "platform/drives.h"

namespace briefcase_cli {

namespace {

namespace fs = std::filesystem;

std::string ExpandHome(std::string_view path) {
    if (path.empty() || path.front() != '~') return std::string(path);
    if (path.size() > 1 && path[1] != '/') return std::string(path);  // ~user is not ours to guess
    const char* home = std::getenv("HOME");
    return std::string(home ? home : "") + std::string(path.substr(1));
}

// True when a host name below the drive's directory holds '\\' or ':'. No
// DOS path names such an entry: as one, "x\\..\\..\\OTHER" would split into
// other names and climb out of its folder.
bool HoldsNonDosName(const std::string& host, char driveLetter) {
    const std::string& root =
        platform::GetDriveTable().roots[static_cast<size_t>(driveLetter - 'A')];
    std::string_view below = host;
    if (root != "/" && below.starts_with(root)) below.remove_prefix(root.size());
    return below.find_first_of("\\:") != std::string_view::npos;
}

bool SameDirectory(const std::string& a, const std::string& b) {
    if (a == b) return true;
    std::error_code error;
    return fs::equivalent(a, b, error) && !error;
}

// The library's own test of a root's shape (kwdll::RootFaultOf, on the text
// less one trailing backslash, as the library takes it): false, with the
// reason on standard error, for a root too long, a drive's root, or one below
// a folder, whose copies could never be found again.
bool RootTakesCopies(std::string_view dosRoot) {
    std::string held(dosRoot);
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

// The root on a drive, its shape checked: a DOS root as given, a host folder
// with a drive letter for its parent folder (the drive whose directory is that
// folder, or else the first unmapped letter from A, added to the table for
// this run).
std::optional<std::string> RootOnDrive(std::string_view argument) {
    if (!IsNativePath(argument)) {
        std::optional<std::string> root = DosPathArgument(argument);
        if (!root || !RootTakesCopies(*root)) return std::nullopt;
        return root;
    }

    std::string expanded(argument);
    if (expanded.starts_with('~')) {
        const char* home = std::getenv("HOME");
        expanded = std::string(home ? home : "") + expanded.substr(1);
    }
    std::error_code error;
    fs::path host = fs::absolute(expanded, error).lexically_normal();
    if (!host.has_filename()) host = host.parent_path();  // a trailing '/'
    const std::string name = host.filename().string();
    const std::string parent = host.parent_path().string();
    if (name.empty() || name == "." || name == ".." || parent.empty()) {
        std::fprintf(stderr, "briefcase: %s: a briefcase root is a folder inside another folder\n",
                     std::string(argument).c_str());
        return std::nullopt;
    }
    if (!fs::is_directory(parent, error)) {
        std::fprintf(stderr, "briefcase: %s: the folder %s does not exist\n",
                     std::string(argument).c_str(), parent.c_str());
        return std::nullopt;
    }

    platform::DriveTable table = platform::GetDriveTable();
    int drive = -1;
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
    std::string root = std::string(1, static_cast<char>('A' + drive)) + ":\\" + name;
    if (!RootTakesCopies(root)) return std::nullopt;  // a name too long
    return root;
}

// A DOS directory path resolved to the full form the library wants: an
// upper-case drive letter, the case found on disk, no trailing backslash ("C:\"
// is given as "C:"), with the host folder it stands for.
struct Folder {
    std::string dos;
    std::string host;
};

std::optional<Folder> ResolvedFolder(const std::string& dosPath) {
    const std::optional<platform::ResolvedPath> resolved = platform::ResolvePath(dosPath);
    if (!resolved) {
        std::fprintf(stderr, "briefcase: %s: not a usable path\n", dosPath.c_str());
        return std::nullopt;
    }
    Folder folder{resolved->dos, resolved->host};
    if (folder.dos.size() == 3 && folder.dos.ends_with('\\')) folder.dos.pop_back();
    if (folder.dos.size() > kwdll::kMaxPathLength) {
        std::fprintf(stderr, "briefcase: %s: longer than %zu characters\n", folder.dos.c_str(),
                     kwdll::kMaxPathLength);
        return std::nullopt;
    }
    return folder;
}

// Whether the folder can be listed, checked before the command reads it, so
// that a typo never reads as "0 files": a missing or unreadable one is named
// with the system's reason.
bool Listable(const Folder& folder, const char* what) {
    std::string problem;
    std::error_code error;
    const fs::file_status status = fs::status(folder.host, error);
    if (error) {
        problem = error.message();
    } else if (!fs::is_directory(status)) {
        problem = std::make_error_code(std::errc::not_a_directory).message();
    } else {
        const fs::directory_iterator listing(folder.host, error);
        if (error) problem = error.message();
    }
    if (problem.empty()) return true;
    std::fprintf(stderr, "briefcase: %s %s (%s) cannot be read: %s\n", what, folder.dos.c_str(),
                 folder.host.c_str(), problem.c_str());
    return false;
}

// True when nothing at all has the folder's name (not even a dangling link).
bool Missing(const Folder& folder) {
    std::error_code error;
    return fs::symlink_status(folder.host, error).type() == fs::file_type::not_found;
}

}  // namespace

bool IsNativePath(std::string_view argument) {
    if (!kDrivesAreMapped) return false;
    return argument.starts_with('/') || argument.starts_with("./") || argument.starts_with("../") ||
           argument == "." || argument == ".." || argument.starts_with('~');
}

std::string AbsoluteHostPath(std::string_view path) {
    std::error_code error;
    fs::path absolute = fs::absolute(ExpandHome(path), error);
    if (error) absolute = ExpandHome(path);
    std::string text = absolute.lexically_normal().string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

char DriveLetterOf(std::string_view dosPath) {
    return platform::HasDrivePrefix(dosPath) ? dosPath[0] : '\0';
}

void ReportUnmappedDrive(char letter) {
    const char upper = platform::AsciiUpper(letter);
    if (!kDrivesAreMapped) {
        std::fprintf(stderr, "briefcase: drive %c: does not exist\n", upper);
        return;
    }
    std::fprintf(stderr,
                 "briefcase: drive %c: is not mapped to a directory; map it with --drive %c=DIR "
                 "or KWDLL_DRIVES='%c=/absolute/dir'\n",
                 upper, upper, upper);
}

std::optional<std::string> DosPathArgument(std::string_view argument) {
    if (IsNativePath(argument)) {
        const bool trailing = argument.ends_with('/') || argument == "." || argument == "..";
        const std::string host = AbsoluteHostPath(argument);
        std::string mapped = host;
        std::optional<std::string> dos = platform::DosPathOfHostPath(host);
        if (!dos) {
            // The table may name the directory through a symbolic link, or the
            // argument may: try the resolved form too.
            std::error_code error;
            const fs::path canonical = fs::weakly_canonical(host, error);
            if (!error) {
                mapped = canonical.string();
                dos = platform::DosPathOfHostPath(mapped);
            }
        }
        if (!dos) {
            std::fprintf(stderr,
                         "briefcase: %s lies on no mapped drive; map a drive that holds it with "
                         "--drive X=DIR or KWDLL_DRIVES='X=/absolute/dir'\n",
                         host.c_str());
            return std::nullopt;
        }
        if (HoldsNonDosName(mapped, dos->front())) {
            std::fprintf(stderr,
                         "briefcase: %s: a name holding '\\' or ':' cannot be used on a DOS "
                         "drive\n",
                         host.c_str());
            return std::nullopt;
        }
        if (trailing && !dos->ends_with('\\')) *dos += '\\';
        return dos;
    }
    const char letter = DriveLetterOf(argument);
    if (letter != '\0') {
        const int drive = platform::DriveIndex(letter);
        if (drive < 0 || !platform::IsDriveMapped(drive)) {
            ReportUnmappedDrive(letter);
            return std::nullopt;
        }
    } else if (!platform::IsDriveMapped(platform::GetCurrentDrive())) {
        std::fprintf(stderr,
                     "briefcase: no drive is mapped; map one with --drive X=DIR or "
                     "KWDLL_DRIVES='X=/absolute/dir'\n");
        return std::nullopt;
    }
    return std::string(argument);
}

std::optional<std::string> FullDosPath(std::string_view argument) {
    if (!kDrivesAreMapped) {
        // A Windows path: the system's current drive and folder complete it.
        std::optional<std::string> path = DosPathArgument(argument);
        if (!path) return path;
        std::optional<std::string> full = platform::FullPath(*path);
        return full ? full : path;
    }
    // A plain relative name (no drive, no backslash) means what it means in
    // the shell: a file below the folder the command runs in.
    const bool hostRelative = !argument.empty() && DriveLetterOf(argument) == '\0' &&
                              argument.find('\\') == std::string_view::npos &&
                              !argument.starts_with('/') && !IsNativePath(argument);
    std::optional<std::string> path =
        DosPathArgument(hostRelative ? "./" + std::string(argument) : std::string(argument));
    if (!path || DriveLetterOf(*path) != '\0') return path;
    const int drive = platform::GetCurrentDrive();
    if (path->starts_with('\\') || path->starts_with('/')) {
        return std::string(1, static_cast<char>('A' + drive)) + ":" + *path;
    }
    std::optional<std::string> current = platform::GetCurrentDirectory(drive);
    if (!current) return path;
    if (!current->ends_with('\\')) *current += '\\';
    return *current + *path;
}

std::optional<std::vector<std::string>> FullDosPaths(const std::vector<std::string>& arguments) {
    std::vector<std::string> paths;
    for (const std::string& argument : arguments) {
        std::optional<std::string> path = FullDosPath(argument);
        if (!path) return std::nullopt;
        paths.push_back(std::move(*path));
    }
    return paths;
}

std::optional<std::string> RootArgument(std::string_view argument, RootNeed need) {
    std::optional<std::string> onDrive = RootOnDrive(argument);
    if (!onDrive || need == RootNeed::kShape) return onDrive;
    const std::optional<Folder> root = ResolvedFolder(*onDrive);
    // Checked again as resolved: a link inside the drive may lead deeper.
    if (!root || !RootTakesCopies(root->dos)) return std::nullopt;
    if (need == RootNeed::kReadableOrNew && Missing(*root)) return root->dos;
    if (!Listable(*root, "the briefcase root")) return std::nullopt;
    return root->dos;
}

std::optional<std::string> OfficeFolderArgument(std::string_view argument) {
    const std::optional<std::string> dos = DosPathArgument(argument);
    if (!dos) return std::nullopt;
    const std::optional<Folder> folder = ResolvedFolder(*dos);
    if (!folder || !Listable(*folder, "the office folder")) return std::nullopt;
    return folder->dos;
}

bool LiesBelowRoot(std::string_view dosPath, std::string_view dosRoot) {
    // Both resolved as the library opens them: "..", a drive's current
    // directory and links inside the drive cannot pass for a place below it.
    const kwdll::Briefcase handle(dosRoot);
    return handle.Contains(dosPath);
}

}  // namespace briefcase_cli
