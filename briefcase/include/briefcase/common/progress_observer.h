// Progress of long operations, for interactive hosts.
//
// The observer is an internal hook: the exports neither set nor change it, and
// with no observer set the operations behave exactly as without this header.
// A host that wants progress (the briefcase command) sets one around a call.
#pragma once

#include <cstdint>

#include "briefcase/common/file_stamp.h"
#include "briefcase/common/outcome.h"
#include "briefcase/common/status_codes.h"
#include "platform/cause.h"
#include "platform/dos_error.h"

namespace kwdll {

// What an add knows of a copy it made and verified, from the reads the copy
// itself made: both files carry this date, time and size, and the bytes this
// hash (XXH3, 64 bits), so that recording the copy reads neither file again.
struct CopyFacts {
    FileStamp stamp;
    uint64_t hash = 0;
};

class ProgressObserver {
  public:
    virtual ~ProgressObserver() = default;

    // A single file is being copied or verified: bytes done of total.
    virtual void OnFileBytes(const char* /*path*/, uint64_t /*done*/, uint64_t /*total*/) {}

    // A tree walk finished one file with the given outcome: its status and,
    // for a failure, the cause (platform/cause.h) the operation met.
    virtual void OnTreeFile(const char* /*officePath*/, uint64_t /*size*/,
                            const Outcome& /*outcome*/) {}

    // A tree walk left out a directory and everything below it, with why:
    // its path would exceed 255 characters (the refusal kPathTooLong; the path
    // given is the one it would have had), or it could not be entered or
    // searched (the DOS error, such as kPathNotFound or kAccessDenied, with
    // the system's own where it gave one).
    virtual void OnSkippedDirectory(const char* /*path*/, const platform::Cause& /*cause*/) {}

    // A tree walk left out an entry of directory (a file, or a directory with
    // everything below it) because no DOS path can name it: its host name
    // holds a backslash or a colon.
    virtual void OnUnnamableEntry(const char* /*directory*/, const char* /*hostName*/) {}

    // A tree walk left out a file of directory whose name has the form of the
    // library's temporary copies (platform::IsReplacementName): it is never
    // taken for a file of the tree, and it has no copy.
    virtual void OnReservedEntry(const char* /*directory*/, const char* /*name*/) {}
    // A copy is about to create the file written (a DOS path: a temporary
    // name beside target, or target itself where files are written in
    // place); false stops the copy before the file is made. Then, once it
    // took target's place or is gone again, OnNewFileEnded. An observer that
    // wraps another passes both on.
    virtual bool OnNewFile(const char* /*written*/, const char* /*target*/) { return true; }
    virtual void OnNewFileEnded(const char* /*written*/) {}

    // An add placed a verified copy of officePath (as the add was given it)
    // at copyPath (a DOS path, as its folder lists it). Told before the add
    // returns, so before OnTreeFile for the same file.
    virtual void OnCopyMade(const char* /*officePath*/, const char* /*copyPath*/,
                            const CopyFacts& /*facts*/) {}
};

// Sets the observer (nullptr clears it) and returns the previous one.
ProgressObserver* SetProgressObserver(ProgressObserver* observer) noexcept;
ProgressObserver* GetProgressObserver() noexcept;

}  // namespace kwdll
