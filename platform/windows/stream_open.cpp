// Opening streams on Windows: DOS paths to file handles, the checks DOS makes
// on the file opened, and the buffered stream over the handle.
#include "platform/stream.h"

#include "win32.h"

#include "buffered_stream.h"
#include "file_handle.h"
#include "platform/dos_error.h"
#include "platform/drives.h"
#include "system_text.h"

namespace platform {

// Opens with attribute access only and every share mode, so a file held open by others can still
// be queried. FILE_FLAG_BACKUP_SEMANTICS lets a directory open as well. Returns false if either
// the open or the identity read fails.
bool IdentityOf(const ResolvedPath& path, FileIdentity& identity) {
    const HANDLE file = ::CreateFileW(detail::Wide(path.host).c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    const bool ok = detail::IdentityOfHandle(file, identity);
    ::CloseHandle(file);
    return ok;
}

// Opens the same way as IdentityOf and returns nNumberOfLinks, the count of hard links. 0 means
// the path could not be opened or queried, not that the file has no names.
uint32_t NameCountOf(const ResolvedPath& path) {
    const HANDLE file = ::CreateFileW(detail::Wide(path.host).c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 0;
    BY_HANDLE_FILE_INFORMATION info;
    const bool ok = ::GetFileInformationByHandle(file, &info) != 0;
    ::CloseHandle(file);
    return ok ? static_cast<uint32_t>(info.nNumberOfLinks) : 0;
}

// Only resolution errors are reported here. Every other outcome, including setting error, comes
// from OpenResolved.
std::unique_ptr<Stream> Stream::Open(std::string_view path, std::string_view mode, DosError* error,
                                     Links links) {
    DosError why = DosError::kNone;
    const std::optional<ResolvedPath> resolved = ResolvePath(path, &why);
    if (!resolved) {
        if (error != nullptr) *error = why;
        return nullptr;
    }
    return OpenResolved(*resolved, mode, error, links);
}

std::unique_ptr<Stream> Stream::OpenResolved(const ResolvedPath& path, std::string_view mode,
                                             DosError* error, Links links) {
    auto fail = [error](DosError code) -> std::unique_ptr<Stream> {
        if (error != nullptr) *error = code;
        return nullptr;
    };
    // Cleared first so that a successful open leaves kNone in error.
    if (error != nullptr) *error = DosError::kNone;
    detail::OpenMode parsed;
    if (!detail::ParseMode(mode, parsed)) return fail(DosError::kInvalidParameter);
    // A missing last component is only acceptable when the mode creates the file.
    if (path.lastMissing && !parsed.write) return fail(DosError::kFileNotFound);
    const std::wstring wide = detail::Wide(path.host);
    const DWORD kind = ::GetFileAttributesW(wide.c_str());
    // When attributes can't be read (for example a file yet to be created), these checks are
    // skipped and CreateFileW decides. Directories, reparse points under kRefuse, and read-only
    // files opened for writing or update all fail with kAccessDenied.
    if (kind != INVALID_FILE_ATTRIBUTES) {
        if ((kind & FILE_ATTRIBUTE_DIRECTORY) != 0) return fail(DosError::kAccessDenied);
        if (links == Links::kRefuse && (kind & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
            return fail(DosError::kAccessDenied);
        if ((parsed.write || parsed.update) && (kind & FILE_ATTRIBUTE_READONLY) != 0)
            return fail(DosError::kAccessDenied);
    }
    const DWORD access =
        parsed.write || parsed.update ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ;
    // Write mode creates or truncates. Read and update need the file to exist already.
    const DWORD disposition = parsed.write ? CREATE_ALWAYS : OPEN_EXISTING;
    DWORD flags = FILE_ATTRIBUTE_NORMAL;
    // Makes CreateFileW open a reparse point itself rather than follow it.
    if (links == Links::kRefuse) flags |= FILE_FLAG_OPEN_REPARSE_POINT;
    const HANDLE file =
        ::CreateFileW(wide.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, disposition, flags, nullptr);
    if (file == INVALID_HANDLE_VALUE) return fail(detail::LastDosError());
    // Devices and pipes open as handles but are not disk files. They are refused, and the handle
    // is closed before returning.
    if (::GetFileType(file) != FILE_TYPE_DISK) {
        ::CloseHandle(file);
        return fail(DosError::kAccessDenied);
    }
    return detail::MakeBufferedStream(detail::HandleFileOf(file), parsed, -1, -1);
}

}  // namespace platform
