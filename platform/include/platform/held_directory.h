// A directory held open, so that its files are read by name without resolving
// the directory's path again for each. Comparing two files' bytes through held
// directories touches no drive state: where Concurrent() says so it may run on
// any thread while the caller's thread goes on.
//
// The same hold serves a write that must land where it was checked: every
// name is one component looked up in the held directory itself, never through
// a link at that last component, so a folder of the path swapped for a link
// after the hold cannot redirect a create, a rename or a removal. (On Windows
// the directory is held by its path, with a handle that keeps it from being
// renamed or removed meanwhile.)
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/dos_error.h"
#include "platform/packed_date.h"
#include "platform/stream.h"

namespace platform {

// One entry of a held directory, or an open file, as it is now.
struct HeldEntry {
    enum class Kind : uint8_t { kFile, kLink, kDirectory, kFifo, kDevice, kOther };
    Kind kind = Kind::kOther;
    PackedDateTime stamp;  // modification time, packed
    uint64_t size = 0;
    FileIdentity identity;
    uint32_t rights = 0;  // permission bits (0 where the system keeps none)
    // When the file last changed in any way, in the system's finest steps:
    // equal only while the file is unchanged, even where an edit keeps the
    // packed stamp and the size (within its two seconds, or dated back).
    uint64_t changed = 0;
    // False when the name reached the entry only because the file system
    // folds case: the folder lists it under another spelling.
    bool listedExactly = true;
};

// A file opened through a held directory: unbuffered, at the file's own
// position, on the calling thread.
class HeldFile {
  public:
    virtual ~HeldFile() = default;
    // Up to size bytes; 0 at the end, -1 on error (LastError).
    virtual int64_t Read(void* buffer, size_t size) = 0;
    // All of buffer, or false (LastError; kDiskFull for a medium that took
    // nothing more).
    virtual bool Write(const void* buffer, size_t size) = 0;
    // What the open file is now (listedExactly is always true here).
    virtual DosError Describe(HeldEntry& entry) = 0;
    virtual DosError SetDateTime(PackedDateTime stamp) = 0;
    // The permission bits (set-id bits never). A file system without any
    // (FAT) refuses: HeldDirectory::HoldsRights tells beforehand.
    virtual DosError SetRights(uint32_t rights) = 0;
    // For a file written: its bytes through to the medium, then closed; kNone
    // only when every byte is there. For a file read: closed.
    virtual DosError Close() = 0;
    virtual DosError LastError() const = 0;
};

class HeldDirectory {
  public:
    // A DOS path to a directory, resolved on the calling thread; null when it
    // cannot be opened.
    static std::unique_ptr<HeldDirectory> Open(std::string_view path);
    // The same, with the reason for a null in *error.
    static std::unique_ptr<HeldDirectory> Open(std::string_view path, DosError* error);
    // True when SameContents may run on threads other than the caller's.
    static bool Concurrent() noexcept;

    virtual ~HeldDirectory() = default;

    // True when the file name here and the file otherName in other hold the
    // same bytes, both size bytes long (the size they were listed with). A
    // name that is a link, cannot be read whole or holds more than size bytes
    // gives false: such files are not known to be the same.
    virtual bool SameContents(std::string_view name, const HeldDirectory& other,
                              std::string_view otherName, uint64_t size) const = 0;

    // What name is, the link itself with Links::kRefuse, or where it leads
    // with kFollow. kFileNotFound when there is no such entry.
    virtual DosError Inspect(std::string_view name, HeldEntry& entry, Links links) const = 0;

    // Opens name for reading, never through a link and never waiting (a FIFO
    // opens at once and is refused): kAccessDenied for anything but a plain
    // file, with what it is in *kind when kind is given.
    virtual std::unique_ptr<HeldFile> OpenToRead(std::string_view name, DosError* error,
                                                 HeldEntry::Kind* kind = nullptr) const = 0;

    // Creates name, which must not exist (kFileExists otherwise, whatever it
    // is, a link included), private to its owner, for writing and reading.
    virtual std::unique_ptr<HeldFile> CreateNew(std::string_view name, DosError* error) = 0;

    // Renames from to to in this directory. With replace false an existing
    // to, created even a moment before, is never replaced: kFileExists. The
    // file keeps its modification time (set again where the file system
    // would take the time of the rename).
    virtual DosError Rename(std::string_view from, std::string_view to, bool replace) = 0;

    // Removes the file name (never a directory; a link itself, not its target).
    virtual DosError Remove(std::string_view name) = 0;

    // True while the path the directory was opened by still leads to it: it
    // was not moved away, nor was a folder of the path swapped for a link.
    virtual bool StillAtItsPath() const = 0;

    // Whether the file system here keeps permission bits for each file (FAT,
    // exFAT and Windows keep none: the bits a file shows are the mount's).
    virtual bool HoldsRights() const = 0;

    // Whether a new file name is best written under its own name rather than
    // beside it and renamed: fusefat damages a folder it renames into, so on
    // a FUSE file system that folds case a name that is not there is written
    // in place. False everywhere else.
    virtual bool WritesNewFilesInPlace(std::string_view name) const = 0;
};

// The process's file creation mask (umask); 0 where the system has none.
uint32_t CreationMask() noexcept;

}  // namespace platform
