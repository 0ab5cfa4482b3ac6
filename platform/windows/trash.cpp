// The Recycle Bin. It keeps no path of its own for a file it takes, so a
// trashed file is put back by a person (from the desktop), not by us.
#include "platform/trash.h"

#include "win32.h"

#include <shellapi.h>

#include <string>

#include "platform/cause.h"
#include "system_text.h"

namespace platform {

DosError MoveToTrash(const std::string& hostPath, TrashedFile& trashed) {
    trashed = {};
    const std::wstring wide = detail::Wide(hostPath);
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return detail::LastDosError();
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        NoteCause({DosError::kAccessDenied, 0, Refusal::kNotPlainFile, FileKind::kLink});
        return DosError::kAccessDenied;
    }
    if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0) {
        const FileKind kind = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0
                                  ? FileKind::kDirectory
                                  : FileKind::kCharacterDevice;
        NoteCause({DosError::kAccessDenied, 0, Refusal::kNotPlainFile, kind});
        return DosError::kAccessDenied;
    }
    // The shell wants a full path (it would take a relative one against its
    // own idea of the current folder), ended by two NULs.
    const DWORD size = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (size == 0) return detail::LastDosError();
    std::wstring full(static_cast<size_t>(size) + 1, L'\0');
    if (::GetFullPathNameW(wide.c_str(), size, full.data(), nullptr) == 0)
        return detail::LastDosError();

    SHFILEOPSTRUCTW operation{};
    operation.wFunc = FO_DELETE;
    operation.pFrom = full.c_str();
    // A volume without a Recycle Bin would delete for good: the system asks
    // the person first (FOF_WANTNUKEWARNING overrides FOF_NOCONFIRMATION there).
    operation.fFlags =
        FOF_ALLOWUNDO | FOF_NOCONFIRMATION | FOF_WANTNUKEWARNING | FOF_SILENT | FOF_NOERRORUI;
    const int result = ::SHFileOperationW(&operation);
    if (result != 0 || operation.fAnyOperationsAborted) {
        // The shell's own codes: below 0x71 Windows errors, above them its
        // DE_ codes, which only tell that it failed.
        const DWORD code = result != 0 ? static_cast<DWORD>(result) : ERROR_CANCELLED;
        const bool windows = code < 0x71;
        const DosError error =
            windows ? detail::DosErrorFromWindows(code) : DosError::kAccessDenied;
        NoteCause({error, windows ? static_cast<int>(code) : 0});
        return error;
    }
    return DosError::kNone;
}

DosError RestoreFromTrash(const TrashedFile&, const std::string&) {
    NoteCause({DosError::kAccessDenied, static_cast<int>(ERROR_NOT_SUPPORTED)});
    return DosError::kAccessDenied;
}

}  // namespace platform
