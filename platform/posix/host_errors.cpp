/*
 * Turns failed host calls into DOS errors, telling a missing file in an existing folder apart from
 * a missing path, and builds the cause for a non-plain file.
 */
#include "host_errors.h"

#include <sys/stat.h>

#include <cerrno>

#include "errno_mapping.h"
#include "platform/cause.h"
#include "platform/dos_error.h"
#include "platform/host_path.h"

namespace platform::detail {

DosError MissingEntryError(const std::string& hostPath) {
    const std::string parent = HostParent(hostPath);
    struct stat st {};
    // E.g. a missing /d/a.txt with /d a directory gives kFileNotFound; a missing or non-directory
    // /d gives kPathNotFound.
    if (::stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return DosError::kFileNotFound;
    return DosError::kPathNotFound;
}

DosError HostCallError(int err, const std::string& hostPath) {
    if (err != ENOENT && err != ENOTDIR) return DosErrorFromErrno(err);
    const DosError error = MissingEntryError(hostPath);
    // The refined error is recorded together with the original errno.
    NoteCause({error, err});
    return error;
}

Cause NotPlainFileCause(unsigned mode) noexcept {
    if (S_ISDIR(mode)) return {DosError::kAccessDenied, EISDIR};
    FileKind kind = FileKind::kOther;
    if (S_ISFIFO(mode)) kind = FileKind::kFifo;
    if (S_ISSOCK(mode)) kind = FileKind::kSocket;
    if (S_ISCHR(mode)) kind = FileKind::kCharacterDevice;
    if (S_ISBLK(mode)) kind = FileKind::kBlockDevice;
    return {DosError::kAccessDenied, 0, Refusal::kNotPlainFile, kind};
}

}  // namespace platform::detail
