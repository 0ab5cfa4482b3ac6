// Internal to the host-file helpers: what each system does its own way.
#pragma once

#include <filesystem>

namespace kwtest::detail {

// Lets the owner write a file, or list, enter and change a folder.
void MakeRemovable(const std::filesystem::path& path, bool directory);
// Sets TZ (null: removes it) and makes the C library read it again.
void SetTimeZone(const char* value);

}  // namespace kwtest::detail
