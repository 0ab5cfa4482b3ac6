/*
 * Classifies a host path, opens or creates a plain file without following links, and cuts a file
 * to a size through its handle. Each function reports a DOS error code and, when the caller passes
 * a string, fills it with a reason. Windows codes become DOS codes through Failed, and entries
 * that are not plain files get access denied through NotAPlainFile. OpenOwnFile hands back a
 * FileHandle holding the raw Windows handle, which TruncateOwnFile later takes apart again.
 */
#include "platform/host_entry.h"

#include "platform/cause.h"

#include "win32.h"

#include <system_error>

#include "system_text.h"

namespace platform {

namespace {

// The reason text is written only when the caller asked for one; the returned code comes from the
// shared Windows-to-DOS mapping.
DosError Failed(DWORD error, std::string* reason) {
    if (reason != nullptr) *reason = SystemErrorText(static_cast<int>(error));
    return detail::DosErrorFromWindows(error);
}

// Directories, links and non-disk objects all end here as access denied, with a fixed reason text.
DosError NotAPlainFile(std::string* reason) {
    if (reason != nullptr) *reason = "not a plain file";
    return DosError::kAccessDenied;
}

}  // namespace

DosError HostEntryAt(const std::string& hostPath, HostEntryKind& kind, std::string* reason) {
    // Reset first, so every early return leaves kNothing.
    kind = HostEntryKind::kNothing;
    const DWORD attributes = ::GetFileAttributesW(detail::Wide(hostPath).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = ::GetLastError();
        // A missing name or a missing parent folder is not an error: the call succeeds and kind
        // stays kNothing.
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return DosError::kNone;
        return Failed(error, reason);
    }
    // The reparse bit is tested before the directory bit, so an entry carrying both is reported as
    // a link.
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        kind = HostEntryKind::kLink;
    } else if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        kind = HostEntryKind::kDirectory;
    } else if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0) {
        kind = HostEntryKind::kOther;
    } else {
        kind = HostEntryKind::kFile;
    }
    return DosError::kNone;
}

DosError OpenOwnFile(const std::string& hostPath, FileHandle& handle, bool& created,
                     std::string* reason) {
    // Outputs are cleared first, so every failure leaves an empty handle and created false.
    handle = FileHandle();
    created = false;
    const std::wstring wide = detail::Wide(hostPath);
    constexpr DWORD kShare = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    constexpr DWORD kAccess = GENERIC_READ | GENERIC_WRITE;
    // The link itself is opened, never what it leads to; CREATE_NEW fails on
    // any existing name, a dangling link included.
    constexpr DWORD kFlags = FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT;
    // The exclusive create comes first; when it succeeds, the file is known to be new.
    HANDLE file =
        ::CreateFileW(wide.c_str(), kAccess, kShare, nullptr, CREATE_NEW, kFlags, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        created = true;
    } else {
        const DWORD error = ::GetLastError();
        // Any failure other than an existing name ends here with the system's reason.
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)
            return Failed(error, reason);
        // An existing directory or link is refused before any open is attempted on it.
        const DWORD attributes = ::GetFileAttributesW(wide.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES &&
            (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
            return NotAPlainFile(reason);
        }
        // The name can change between the two calls, so the handle is checked again below.
        file =
            ::CreateFileW(wide.c_str(), kAccess, kShare, nullptr, OPEN_EXISTING, kFlags, nullptr);
        if (file == INVALID_HANDLE_VALUE) return Failed(::GetLastError(), reason);
        BY_HANDLE_FILE_INFORMATION information{};
        // The checks are made on the open handle itself: it must be a disk file that is neither a
        // directory nor a reparse point, and otherwise it is closed before refusing.
        if (::GetFileType(file) != FILE_TYPE_DISK ||
            !::GetFileInformationByHandle(file, &information) ||
            (information.dwFileAttributes &
             (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
            ::CloseHandle(file);
            return NotAPlainFile(reason);
        }
    }
    // The caller now owns the handle and must close it.
    handle = FileHandle::FromValue(reinterpret_cast<intptr_t>(file));
    return DosError::kNone;
}

// Sets the position to size and ends the file there. This shortens or lengthens the file (100
// bytes cut to 40 keeps bytes 0 to 39) and leaves the file position at size.
DosError TruncateOwnFile(FileHandle handle, uint64_t size, std::string* reason) {
    const HANDLE file = reinterpret_cast<HANDLE>(handle.Value());
    LARGE_INTEGER position{};
    position.QuadPart = static_cast<LONGLONG>(size);
    if (!::SetFilePointerEx(file, position, nullptr, FILE_BEGIN) || !::SetEndOfFile(file))
        return Failed(::GetLastError(), reason);
    return DosError::kNone;
}

}  // namespace platform
