// Private temporary files.
//
// A temporary file lives in a directory of its own, open to this user alone,
// made in the system's temporary folder. Files a program puts beside it
// are therefore out of reach of other users, and nothing planted in the shared
// temporary folder (such as a symbolic link under a predictable name) is ever
// followed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// The folder private directories are made in: the system's temporary folder.
std::string TempFolderRoot();

// Makes a new private directory and in it a new empty file "<prefix>xxxx.TMP"
// (xxxx: four hexadecimal digits), created exclusively. On success returns 0
// and the file's full path in path; otherwise a DOS error number, with path
// empty and nothing left behind.
uint16_t CreatePrivateTempFile(std::string_view prefix, std::string& path);

// Removes the directory that holds the file path when that directory is empty.
// Never removes anything else. True when the directory is gone.
bool RemoveTempDirectoryIfEmpty(std::string_view path);

}  // namespace platform
