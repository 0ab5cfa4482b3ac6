// Directory primitives on the process-wide current drive and directories, and
// the operations behind KWCREATEDIRECTORY, KWREMOVEDIRECTORY and
// KWDISKSPACEFREE. None of them touches the last status.
#pragma once

#include <cstdint>
#include <string_view>

#include "briefcase/common/outcome.h"
#include "briefcase/common/status_codes.h"
#include "platform/dos_error.h"

namespace kwdll {

// Selects the drive when the path has a prefix (upper-case A-Z only; anything
// else is refused with 7 and nothing changes), then makes the whole path the
// current directory. 0, or 7 with the cause (kInvalidDrive for a refused
// letter). A failed change leaves the drive selected.
Outcome EnterDirectory(std::string_view path);

// Removes one empty directory. 0, or 7.
Status DeleteDirectory(std::string_view path);

// The number KWCREATEDIRECTORY gives for how creating a directory path ended:
// the DOS error that stopped the walk (its cause), 0 when every directory of
// the path exists, or the status of a path refused before anything was done.
constexpr uint16_t DirectoryPathNumber(const Outcome& result) noexcept {
    if (result.cause.error != platform::DosError::kNone)
        return platform::DosErrorNumber(result.cause.error);
    return StatusCode(result.status);
}

// Creates every directory along the path, one level at a time, from the root
// of the named drive (with a drive prefix; the first piece, everything before
// the first backslash, is dropped) or from the current directory (without).
// Runs of separators count as one. Stops at the first piece that can be neither
// created nor entered. Makes the saved current directory (and its drive)
// current again. Success when every directory of the path exists; BadFileName
// (kPathTooLong) for a path longer than 255 characters (nothing done);
// otherwise Failure with the DOS error that stopped it as its cause:
// kInvalidDrive for an unusable drive, or that of the first piece that could
// not be made (kAccessDenied a file in the way or no permission, kWriteProtect
// read-only, kDiskFull).
Outcome MakeDirectoryPath(std::string_view path);

// KWCREATEDIRECTORY: MakeDirectoryPath on the drive and directory part of the
// path (the directory that would hold the named file), with its result.
Outcome CreateDirectoryOf(std::string_view path);

// KWDISKSPACEFREE: free bytes on the drive named by the first character
// (either case), as the 32-bit unsigned product available clusters x bytes per
// sector x sectors per cluster; 0 for an invalid drive or an empty text.
uint32_t DiskSpaceFree(std::string_view path);

}  // namespace kwdll
