// Files into the briefcase and back: the comparison of an office file with its
// briefcase copy, and the add and return operations built on it and on
// TrackedFile::CopyTo / TrackedFile::CompareContents.
//
// Every operation returns a status code (briefcase/status_codes.h) and keeps no
// stream open when it returns. CompareFiles does not consult the handle's
// root; AddFile maps the office path below it, and ReturnFile takes only a
// file that lies below it.
#pragma once

#include <cstdint>
#include <string_view>

#include "briefcase/briefcase_handle.h"

namespace kwdll {

// The force flag of AddFile and ReturnFile.
inline constexpr uint16_t kUnforced = 0;
inline constexpr uint16_t kForced = 1;

// Compares the first file (office role) with the second (briefcase role) by
// date, then time (two-second steps), then size, then contents:
// 11 identical, 12 first newer, 13 second newer, 14 different sizes,
// 15 different contents, 22 first unopenable, 23 second unopenable.
// The handle is not used.
uint16_t CompareFiles(const Briefcase& handle, std::string_view firstPath,
                      std::string_view secondPath);

// Puts an office file into the briefcase at handle.BriefcasePathOf(officePath),
// creating its directories, and verifies the copy byte for byte.
// 0 copied and verified; 1 office file unreadable (or a path that does not fit);
// 9 no drive letter and colon; 10 the copy failed; 6 the copy did not verify.
// Unforced, an existing copy is left alone and the comparison code (11-15, 22,
// 23) is returned; forced, the old copy is replaced.
uint16_t AddFile(const Briefcase& handle, std::string_view officePath, uint16_t force);
// AddFile with nameAsListed true for an office path whose last name is the
// one its folder lists (a directory search gave it): the tree walk's files
// are then not looked up once more to learn their names.
uint16_t AddOfficeFile(const Briefcase& handle, std::string_view officePath, uint16_t force,
                       bool nameAsListed);

// Carries a briefcase file back to its office path when the copy is newer (or
// forced), verifies it and then deletes the briefcase copy; an identical pair
// only loses the briefcase copy. 0 done; 1 briefcase file unreadable, not
// below the handle's root once resolved (or the handle invalid), or not a
// briefcase path; 17 office file unreadable (unforced); 10 copy failed; 6 copy
// did not verify; 12, 14, 15 passed on; 0xFFFF any other comparison result.
// The briefcase copy is deleted only after the office file verified.
uint16_t ReturnFile(const Briefcase& handle, std::string_view briefcasePath, uint16_t force);

}  // namespace kwdll
