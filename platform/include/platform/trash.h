// The desktop trash: a user's file moved where a person can find it and put
// it back, instead of being deleted. On POSIX the freedesktop.org trash (the
// home trash when the file is on its volume, else a trash at the top of the
// file's own volume). A file moves by a rename (on fusefat, whose renames
// damage folders, by a checked copy on the same volume and a removal), never
// to another volume, and keeps its modification time. On Windows the Recycle
// Bin.
#pragma once

#include <string>

#include "platform/dos_error.h"

namespace platform {

struct TrashedFile {
    std::string hostPath;  // where the file now is (.../Trash/files/NAME); empty on Windows
    std::string infoPath;  // its .trashinfo; empty on Windows
};

// Moves the regular file at hostPath into the trash. A link is never
// followed: it is refused (Refusal::kNotPlainFile, FileKind::kLink), as is
// anything else but a plain file. kNone, or the error with its cause noted
// (platform/cause.h); Refusal::kNoTrash when no trash on the file's volume
// can be used.
DosError MoveToTrash(const std::string& hostPath, TrashedFile& trashed);

// Puts a trashed file back at hostPath, only if nothing is there now (an
// existing entry, a link included, is kFileExists and stays as it is), and
// removes its .trashinfo. kNone once the file is back, even where its
// .trashinfo could not be removed. On Windows, where the Recycle Bin keeps
// no path for it, always kAccessDenied (the system's "not supported").
DosError RestoreFromTrash(const TrashedFile& trashed, const std::string& hostPath);

}  // namespace platform
