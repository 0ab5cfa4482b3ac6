// Whether a path can be reached, and whether it names a file or a directory.
#pragma once

#include <cstdint>
#include <string_view>

namespace bootstrap {

// True when the drive letter (either case) is a drive of this platform: a
// letter of the platform's drive table.
bool DriveExists(char letter);

// Classifies a path:
//   -1 it cannot be reached; LastDosError says why: 15 no such drive, 3 a
//      directory on the way is missing (or nothing matches a path given with a
//      trailing separator), 2 nothing matches, or the lookup's own DOS error;
//    0 an existing file, or a wildcard name that matches something;
//    1 an existing directory or a root.
// A path with a drive prefix ("C:\...") is resolved through the drive table;
// any other path is a native path, made absolute against the working
// directory, with "." and ".." resolved by name. Names are looked up as given:
// the full form is neither upper-cased nor cut short.
int16_t PathStatus(std::string_view path);

}  // namespace bootstrap
