// Internal: what a file system keeps and how it behaves, as the writes that
// replace files need to know it.
#pragma once

#include <string>

namespace platform::detail {

// The file system of a folder or of an open file, by its magic number; 0 when
// unknown.
unsigned long FileSystemAt(const std::string& folder);
unsigned long FileSystemOf(int fd);

// File systems whose rename keeps the file's modification time as it is, so
// the time need not be set again after it. Any other (FUSE, network) is
// treated as one that may not.
bool KeepsTimeOnRename(unsigned long type);

// Whether the file system holding folder folds case, asked by name (see the
// definition). True when nothing can tell.
bool FoldsCase(const std::string& folder);

// Whether the file system of the open file fd keeps permission bits of its
// own: not FAT or exFAT, whether in the kernel or behind FUSE.
bool HoldsRights(int fd);

}  // namespace platform::detail
