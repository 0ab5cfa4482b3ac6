// Internal: host paths below a drive's host root, as text.
#pragma once

#include <string>
#include <string_view>

namespace platform::detail {

// The '/'-separated host path of "\"-joined components below a drive whose
// host root is root: "/srv/c" + "WORK\SUB" -> "/srv/c/WORK/SUB", "/" + "A" ->
// "/A". Empty components leave the root with one trailing '/'.
std::string DriveHostPath(std::string_view root, std::string_view components);

// The DOS path of "\"-joined components below a drive's root: 2 + "WORK\SUB"
// -> "C:\WORK\SUB"; no components name the root, "C:\".
std::string DriveDosPath(int drive, std::string_view components);

}  // namespace platform::detail
