// Why a file operation failed, kept at the moment it failed, so that nobody
// has to look at the files again afterwards to find out (a look that could
// meet another state, or wait on a FIFO).
//
// Platform calls that fail note their cause for the calling thread, as the
// system keeps errno: LastCause() is the cause of the most recent failure, and
// successful calls leave it alone. An operation takes it right after the call
// that failed and carries it upward beside its own status.
#pragma once

#include <cstdint>
#include <string>

#include "platform/dos_error.h"
#include "platform/fat_names.h"

namespace platform {

// What stood where a plain file was wanted.
enum class FileKind : uint8_t {
    kPlain,
    kDirectory,
    kFifo,
    kSocket,
    kCharacterDevice,
    kBlockDevice,
    kLink,  // a symbolic link, taken for itself (never followed)
    kOther,
};

// Refusals of our own, which no system call reports.
enum class Refusal : uint8_t {
    kNone,
    kNotPlainFile,   // kind says what it is
    kReadOnly,       // DOS writes over no read-only file, whoever asks
    kOutsideDrive,   // a symbolic link leading out of its drive
    kCaseCollision,  // the folder holds the name in another case, for another file
    kSameFile,       // the target is the source itself (a hard link, a link)
    kPathTooLong,    // a DOS path of more than 255 characters
    kFatName,        // fatName says why
    kNoTrash,        // no trash on the file's own volume can take it (system: the first failure)
};

struct Cause {
    constexpr Cause() noexcept = default;
    constexpr Cause(DosError dos, int systemError, Refusal own = Refusal::kNone,
                    FileKind what = FileKind::kPlain) noexcept
        : error(dos), system(systemError), refusal(own), kind(what) {}

    DosError error = DosError::kNone;  // DOS's word for it
    int system = 0;  // the system's own error (errno; GetLastError on Windows), 0 for none
    Refusal refusal = Refusal::kNone;
    FileKind kind = FileKind::kPlain;
    FatNameProblem fatName;
    bool inFolderName = false;  // with kFatName: a folder's name on the way, not the file's

    // True when anything is known.
    explicit operator bool() const noexcept {
        return error != DosError::kNone || system != 0 || refusal != Refusal::kNone;
    }
};

// The cause of the last failed platform call on this thread.
Cause LastCause() noexcept;
// Notes a cause (platform parts that fail call this); a cause with nothing
// known clears the note.
void NoteCause(const Cause& cause) noexcept;
inline void ClearLastCause() noexcept {
    NoteCause({});
}
// The last noted cause when it is of this error (the call that failed with it
// noted it), else the error alone: for a caller that kept only the error.
inline Cause CauseOf(DosError error) noexcept {
    const Cause last = LastCause();
    return last.error == error ? last : Cause(error, 0);
}

// The system's text for its own error number ("No space left on device").
std::string SystemErrorText(int system);

// The cause in words: the system's text when it gave one, else the refusal's
// ("not a plain file (a FIFO)", "its name has a leading space, which a FAT
// stick cannot hold"), else the DOS error's text; empty when nothing is known.
std::string CauseText(const Cause& cause);

}  // namespace platform
