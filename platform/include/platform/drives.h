// Drives: the letter table, the current drive, the per-drive current directories
// and the resolution of DOS paths to host paths.
//
// Drive numbers here count from 0 (A) to 25 (Z). The table and the current
// directories are process-wide, as they are on DOS; the real working directory
// of the process is never changed.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_error.h"

namespace platform {

inline constexpr int kDriveCount = 26;

// Host directory of each drive letter; an empty text means "not mapped".
// Roots are absolute and carry no trailing '/' (except "/" itself).
struct DriveTable {
    std::array<std::string, kDriveCount> roots;
};

// Parses "X=/dir;Y=/other" (letters in either case). An empty text gives the
// default table C=/. On bad syntax returns nullopt and describes why in *error.
std::optional<DriveTable> ParseDriveTable(std::string_view mapping, std::string* error = nullptr);

// Every bad entry of a mapping, each described as ParseDriveTable would
// ("entry 'C:/tmp' is not of the form X=/directory"), in the order written;
// empty when the mapping parses. Hosts use it to name all of them at once.
std::vector<std::string> DriveTableProblems(std::string_view mapping);

// Installs a table and resets the current drive and directories: the current
// drive becomes the mapped drive whose directory holds the process's working
// directory (deepest match), with that directory current; otherwise C: if
// mapped, else the lowest mapped letter, at its root.
void SetDriveTable(const DriveTable& table);

// Where the table comes from when no table has been installed: the host names
// a source once, at its start, and the first use of the drives calls it then.
// Reading on first use keeps a host free to set up its table (KWDLL_DRIVES for
// the library) after loading and before its first call. Platform reads no
// setting of its own: with no source, and nullopt from one, nothing is mapped.
using DriveTableSource = std::optional<DriveTable> (*)();
void SetDriveTableSource(DriveTableSource source) noexcept;

// The table in force: the one installed, else the source's on first use.
const DriveTable& GetDriveTable();

// Closes the handles that lookups keep on drive roots, so that nothing
// stays open once a host's call has returned (a removable drive can then be
// unmounted, and a folder mounted anew is found). Lookups reopen them. The
// name indexes of large folders are forgotten too.
void ReleaseDriveHandles() noexcept;

// While one lives, ReleaseDriveHandles keeps the handles and the name indexes,
// and the last one to go releases them. A host that calls the library once per
// file of a folder (adding each file of it) then pays for the folder's lookups
// once, as a single call over a whole tree does; other processes' changes are
// seen as they are within one call, by the folder's change time.
class DriveHandleHold {
  public:
    DriveHandleHold() noexcept;
    ~DriveHandleHold();
    DriveHandleHold(const DriveHandleHold&) = delete;
    DriveHandleHold& operator=(const DriveHandleHold&) = delete;
};

bool IsDriveMapped(int drive) noexcept;
int GetCurrentDrive();
// Selects a mapped drive; an unmapped one leaves the current drive unchanged.
bool SelectDrive(int drive);

// Current directory of a drive in DOS form: "C:\" or "C:\WORK\SUB" (upper-case
// letter). nullopt for an unmapped drive.
std::optional<std::string> GetCurrentDirectory(int drive);

// A resolved DOS path.
struct ResolvedPath {
    int drive = 0;
    std::string dos;   // full DOS form, "C:\WORK\Report.doc", with the on-disk case
    std::string host;  // the host path it stands for
    // True when resolution saw the parent directory and no entry of the last
    // name in it under any case: opening it for reading can only fail (kFileNotFound).
    bool lastMissing = false;
};

// True when the path is a drive's root ("C:\").
bool IsDriveRoot(const ResolvedPath& path) noexcept;

// Resolves a DOS path ('\' and '/' both separate) against its drive or the
// current drive and that drive's current directory. "." and ".." resolve by
// name and never climb above the drive's root. Each component is looked up as
// written, then case-insensitively (ASCII); components that do not exist keep
// the case given. nullopt for an empty path or an unmapped drive.
//
// Symbolic links: a component that is a symbolic link is followed only when
// its target lies inside the drive's host directory; one that leads outside
// (or nowhere) makes the path fail, so no DOS path reaches past its drive.
std::optional<ResolvedPath> ResolvePath(std::string_view path);
// The same, with the reason for a nullopt as a DOS error in *error:
// kInvalidDrive an unmapped or invalid drive, kPathNotFound an empty path or
// one holding a NUL, kAccessDenied a symbolic link leading outside the drive.
// *error is kNone on success.
std::optional<ResolvedPath> ResolvePath(std::string_view path, DosError* error);

// The full DOS form of a path ("C:\WORK\A.DOC", a drive's root as "C:\"),
// worked out from the text without asking the file system: the drive given
// (its letter keeps its case) or the current one, that drive's current
// directory before a path that does not start with a separator (C:WORK\A.DOC),
// "." and ".." by name (never above the root), runs of '\' or '/' as one '\'.
// Components keep the case given. nullopt for an empty path, one holding a
// NUL, a prefix whose letter is not A-Z, or a relative path on a drive that is
// not mapped. ResolvePath opens exactly the file this names.
std::optional<std::string> FullPath(std::string_view path);

// The DOS path of a host path inside a mapped drive (the deepest mapping wins),
// or nullopt when no drive holds it.
std::optional<std::string> DosPathOfHostPath(std::string_view hostPath);

}  // namespace platform
