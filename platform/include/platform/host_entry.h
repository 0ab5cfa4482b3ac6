// What a host path names without following a link in its last component, and
// files the library keeps for itself beside a user's (the sync record's
// journal): those are never reached through a link, so a link planted in
// their place can neither redirect a write nor make a file appear elsewhere.
#pragma once

#include <cstdint>
#include <string>

#include "platform/cause.h"  // SystemErrorText
#include "platform/dos_error.h"
#include "platform/native_file.h"

namespace platform {

enum class HostEntryKind {
    kNothing,    // no entry of that name
    kFile,       // a regular file
    kDirectory,  // a folder
    kLink,       // a symbolic link (or, on Windows, any reparse point), dangling or not
    kOther,      // a FIFO, socket or device
};

// kNone with the kind of the entry; otherwise the error, with the system's
// words in *reason when given.
DosError HostEntryAt(const std::string& hostPath, HostEntryKind& kind,
                     std::string* reason = nullptr);

// Opens a regular file for reading and writing, creating it (empty) when no
// entry has the name; *created says which. A link, folder, FIFO or device in
// its place is refused with kAccessDenied, at once and without following or
// opening it. Otherwise the error with the system's words in *reason.
DosError OpenOwnFile(const std::string& hostPath, FileHandle& handle, bool& created,
                     std::string* reason = nullptr);

// Cuts an open file to size bytes.
DosError TruncateOwnFile(FileHandle handle, uint64_t size, std::string* reason = nullptr);

}  // namespace platform
