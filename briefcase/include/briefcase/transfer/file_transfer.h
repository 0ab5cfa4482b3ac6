// Files into the briefcase and back: the comparison of an office file with its
// briefcase copy, and the add and return operations built on it and on
// TrackedFile::CopyTo / TrackedFile::CompareContents.
//
// Every operation returns a Status (briefcase/status_codes.h) and keeps no
// stream open when it returns. CompareFiles does not consult the handle's
// root; AddFile maps the office path below it, and ReturnFile takes only a
// file that lies below it.
#pragma once

#include <cstdint>
#include <string_view>

#include "briefcase/common/briefcase_handle.h"
#include "briefcase/common/outcome.h"
#include "briefcase/common/status_codes.h"

namespace kwdll {

// Whether AddFile and ReturnFile may replace a target the unforced call keeps.
// The exports take the value as their DOS integer (0 unforced, 1 forced).
enum class Force : uint16_t { kUnforced = 0, kForced = 1 };
using enum Force;

// Compares the first file (office role) with the second (briefcase role) by
// date, then time (two-second steps), then size, then contents: Identical,
// OfficeNewer (first newer), BriefcaseNewer (second newer), DifferentSizes,
// DifferentContents, FirstUnopenable or SecondUnopenable, the last two with
// the cause the file could not be opened for. The handle is not used.
Outcome CompareFiles(const Briefcase& handle, std::string_view firstPath,
                     std::string_view secondPath);

// Puts an office file into the briefcase at handle.BriefcasePathOf(officePath),
// creating its directories, and verifies the copy byte for byte.
// Success copied and verified; BadFileName office file unreadable (or a path
// that does not fit); NoDriveInPath no drive letter and colon; CopyFailed the
// copy failed; NotIdentical the copy did not verify. Unforced, an existing copy
// is left alone and the comparison's result (Identical to DifferentContents,
// FirstUnopenable, SecondUnopenable) is returned; forced, the old copy is
// replaced. A name the briefcase's FAT file system cannot hold (its own or a
// folder's on the way) is refused with BadFileName before anything is
// written. A failure carries its cause (the system's error where one was met,
// or the refusal).
Outcome AddFile(const Briefcase& handle, std::string_view officePath, Force force);
// AddFile with nameAsListed true for an office path whose last name is the
// one its folder lists (a directory search gave it): the tree walk's files
// are then not looked up once more to learn their names.
Outcome AddOfficeFile(const Briefcase& handle, std::string_view officePath, Force force,
                      bool nameAsListed);

// Carries a briefcase file back to its office path when the copy is newer (or
// forced), verifies it and then deletes the briefcase copy; an identical pair
// only loses the briefcase copy. Success done; BadFileName briefcase file
// unreadable, not below the handle's root once resolved (or the handle
// invalid), or not a briefcase path; DestinationInUse office file unreadable
// (unforced); CopyFailed copy failed; NotIdentical copy did not verify;
// OfficeNewer, DifferentSizes, DifferentContents passed on; Failure any other
// comparison result.
// The briefcase copy is deleted only after the office file verified. A
// failure carries its cause; DestinationInUse for a missing office file
// carries kFileNotFound.
Outcome ReturnFile(const Briefcase& handle, std::string_view briefcasePath, Force force);

}  // namespace kwdll
