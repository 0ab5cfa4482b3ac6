// Whether a path can be reached, and whether it names a file or a directory.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/cause.h"

namespace bootstrap {

// True when the drive letter (either case) is a drive of this platform: a
// letter of the platform's drive table.
bool DriveExists(char letter);

enum class PathKind : uint8_t {
    kUnreachable,  // it cannot be reached: the cause says why
    kFile,         // an existing file, or a wildcard name that matches something
    kDirectory,    // an existing directory or a root
};

struct PathStatusResult {
    PathKind kind = PathKind::kUnreachable;
    // With kUnreachable: kInvalidDrive no such drive, kPathNotFound a directory
    // on the way is missing (or nothing matches a path given with a trailing
    // separator), kFileNotFound nothing matches, or the lookup's own error.
    platform::Cause cause;
};

// Classifies a path.
// A path with a drive prefix ("C:\...") is resolved through the drive table;
// any other path is a native path, made absolute against the working
// directory, with "." and ".." resolved by name. Names are looked up as given:
// the full form is neither upper-cased nor cut short.
PathStatusResult PathStatus(std::string_view path);

}  // namespace bootstrap
