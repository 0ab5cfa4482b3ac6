// The briefcase root on the command line. The library needs a root that is a
// drive prefix and one directory (A:\BRIEFCAS), so a host path such as
// /media/usb/BRIEFCAS is given a drive letter for its parent folder: the
// drive whose directory is that folder, or else the first unmapped letter
// from A, added to the table for this run.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace briefcase_cli {

// The DOS root to pass to the library, or nullopt (with a message on standard
// error) when the argument cannot name a briefcase root. DOS roots pass
// unchanged once their drive is known to be mapped and their shape is one
// the layout can hold (RootTakesCopies).
std::optional<std::string> BriefcaseRootOnDrive(std::string_view argument);

// The library's own test of a root's shape (kwdll::RootFaultOf, on the text
// less one trailing backslash, as the library takes it): false, with the
// reason on standard error, for a root too long, a drive's root, or one below
// a folder, whose copies could never be found again. Every command that takes
// a root passes it through here.
bool RootTakesCopies(std::string_view dosRoot);

// True when a DOS path lies below the DOS root once both are resolved (".."
// and "." by name, a drive's current directory, the case found on disk).
bool LiesBelowRoot(std::string_view dosPath, std::string_view dosRoot);

}  // namespace briefcase_cli
