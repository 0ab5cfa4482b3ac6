// Internal: one-call lookups below a drive's root. A path given in its on-disk
// case resolves with a single openat2(RESOLVE_BENEATH) relative to the root,
// which also enforces the rule that no symbolic link leads out of the drive.
// Every failure sends the caller back to the component-wise lookup, which
// alone decides case-insensitive names and links with absolute targets.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

namespace platform::detail {

struct DriveState;

// openat2(root of drive, relative, flags, RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS).
// relative is '/'-separated, without a leading '/', and free of "." and "..".
// -1 with errno on failure; ENOSYS when one-call lookups are unavailable here.
int OpenBeneath(DriveState& state, int drive, const char* relative, int flags, mode_t mode = 0);

// The '/'-form of "\"-joined components ("WORK\SUB" -> "WORK/SUB").
std::string HostRelative(std::string_view components);

// Closes the root descriptors held in the state (a table is being replaced).
void CloseDriveRoots(DriveState& state) noexcept;

// Scans an open directory (at its start) for a name equal to name up to ASCII
// case; several such names resolve to the byte-wise smallest. False when none.
bool FindIgnoringCaseIn(int dirFd, std::string_view name, std::string& found);

// Every name of an open directory (read from its start) equal to name up to
// ASCII case, as the directory lists them, byte-wise ascending.
std::vector<std::string> NamesAlikeIn(int dirFd, std::string_view name);

// The same for a host path: two lookups by path, the folder read only where
// both spellings of the name resolve.
bool ListedExactlyAt(const std::string& host);

// text with the case of every ASCII letter from position from on turned over.
std::string TurnedCase(std::string_view text, size_t from);

// True when the directory lists name under exactly that name. A name that
// reaches an entry only because the file system folds case does not count.
// Costs one more lookup than a plain one, and a scan only where case folds.
bool ListedExactlyIn(int dirFd, const std::string& name);

}  // namespace platform::detail
