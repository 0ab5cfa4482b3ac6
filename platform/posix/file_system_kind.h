// Internal: what a file system keeps and how it behaves, as the writes that
// replace files need to know it.
#pragma once

#include <sys/types.h>

#include <string>

namespace platform::detail {

// The file system of a folder or of an open file, by its magic number; 0 when
// unknown. A folder's answer is kept until ForgetFolderFacts: a walk that
// writes many files into one folder asks once.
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

// Whether the file system of the open file fd (on device dev) keeps a status
// change time that every write moves: not FAT, whose change time is its
// modification time, nor fusefat, which keeps the old date on a write in
// place. Asked once per device until ForgetFolderFacts.
bool KeepsChangeTime(int fd, dev_t dev);

// Forgets the kept answers (with the name indexes, at the end of each
// exported call), so that a file system mounted meanwhile is seen.
void ForgetFolderFacts() noexcept;

}  // namespace platform::detail
