#include "platform/cause.h"

namespace platform {

namespace {

// In the static TLS block where the system has one: the library is also
// loaded with dlopen, and a dynamically allocated TLS block trips up the
// leak checker of sanitized builds when the process ends.
#if defined(__ELF__)
#define KW_STATIC_TLS __attribute__((tls_model("initial-exec")))
#else
#define KW_STATIC_TLS
#endif

thread_local Cause lastCause KW_STATIC_TLS;

const char* KindText(FileKind kind) {
    switch (kind) {
        case FileKind::kPlain:
            break;
        case FileKind::kDirectory:
            return "not a plain file (a directory)";
        case FileKind::kFifo:
            return "not a plain file (a FIFO)";
        case FileKind::kSocket:
            return "not a plain file (a socket)";
        case FileKind::kCharacterDevice:
            return "not a plain file (a character device)";
        case FileKind::kBlockDevice:
            return "not a plain file (a block device)";
        case FileKind::kLink:
            return "not a plain file (a symbolic link)";
        case FileKind::kOther:
            break;
    }
    return "not a plain file";
}

}  // namespace

Cause LastCause() noexcept {
    return lastCause;
}

void NoteCause(const Cause& cause) noexcept {
    lastCause = cause;
}

std::string CauseText(const Cause& cause) {
    switch (cause.refusal) {
        case Refusal::kNone:
            break;
        case Refusal::kNotPlainFile:
            return KindText(cause.kind);
        case Refusal::kReadOnly:
            return "the file is read-only";
        case Refusal::kOutsideDrive:
            return "a symbolic link leading outside the drive";
        case Refusal::kCaseCollision:
            return "a file of the same name in another case is in the way";
        case Refusal::kSameFile:
            return "the target is the source itself";
        case Refusal::kPathTooLong:
            return "path longer than 255 characters";
        case Refusal::kFatName:
            return FatNameText(cause.fatName, cause.inFolderName);
        case Refusal::kNoTrash: {
            // A file is never copied to another volume's trash: the system's
            // word is why the trashes on its own could not be used.
            std::string text = "no trash on the file's volume can take it";
            if (cause.system != 0) text += " (" + SystemErrorText(cause.system) + ")";
            return text;
        }
    }
    if (cause.system != 0) return SystemErrorText(cause.system);
    if (cause.error == DosError::kInvalidDrive) return "no such drive";
    const char* text = DosErrorText(cause.error);
    return text != nullptr ? text : std::string();
}

}  // namespace platform
