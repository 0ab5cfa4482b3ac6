// Path arguments, each turned once into the DOS path the library is given.
//
// Every command takes its root, folder and file arguments from here: a host
// path is mapped through the drive table (a briefcase root given as a host
// folder gets a drive letter for its parent), a DOS path is checked against
// it, and what a command needs of the place (a root whose shape can hold
// copies, a folder that can be read) is checked in the same pass. A fault is
// named on standard error and the result is nullopt: nothing must run then.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace briefcase_cli {

// True for arguments written as host paths: starting with '/', './', '../'
// or '~'. Never on Windows, whose paths are the DOS paths themselves.
bool IsNativePath(std::string_view argument);

// A host path made absolute (a leading '~' is $HOME) and lexically normal,
// without the trailing separator.
std::string AbsoluteHostPath(std::string_view path);

// The drive letter a DOS path names by its prefix ('\0' without one).
char DriveLetterOf(std::string_view dosPath);

// Prints the message for a drive letter that is not in the table.
void ReportUnmappedDrive(char letter);

// A command-line path as the DOS path to pass to the library. DOS paths pass
// unchanged once their drive is mapped; native paths are made absolute and
// mapped through the drive table (a trailing '/' stays as a trailing '\').
std::optional<std::string> DosPathArgument(std::string_view argument);

// A file argument as a full DOS path: host paths are mapped (a relative name
// without a backslash, such as notes.txt or docs/a.txt, is a host path below
// the working folder), and a DOS path without a drive (WORK\A.TXT, \A.TXT) is
// completed with the current drive and its directory.
std::optional<std::string> FullDosPath(std::string_view argument);

// Every argument through FullDosPath; nullopt when any one fails, so that
// nothing runs on half-understood input.
std::optional<std::vector<std::string>> FullDosPaths(const std::vector<std::string>& arguments);

// What a command needs of its briefcase root.
enum class RootNeed {
    // The root as given, once its drive is mapped and its shape is one the
    // layout can hold (add, return, compare: the first add makes it).
    kShape,
    // Resolved to a full DOS path ("A:\BC", the case found on disk), and a
    // directory that can be listed (the commands that read the root).
    kReadable,
    // Resolved; a directory that can be listed unless nothing has its name
    // yet (add-tree, whose first add makes it).
    kReadableOrNew,
};

// The briefcase root. Its shape is the library's (a drive and one folder,
// no longer than 79 characters), checked as given and again as resolved: a
// link inside the drive may lead deeper.
std::optional<std::string> RootArgument(std::string_view argument, RootNeed need);

// An office folder (add-tree's DIR): resolved to a full DOS directory path
// ("C:\WORK"; a drive's root as "C:") that can be listed.
std::optional<std::string> OfficeFolderArgument(std::string_view argument);

// True when a DOS path lies below the DOS root once both are resolved (".."
// and "." by name, a drive's current directory, the case found on disk).
bool LiesBelowRoot(std::string_view dosPath, std::string_view dosRoot);

}  // namespace briefcase_cli
