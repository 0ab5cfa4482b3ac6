// Host files by handle. A handle is the Windows handle itself (the system
// keeps handle values within 32 bits for exactly such uses); 0, 1 and 2 stand
// for the standard input, output and error, which are never real handles
// (those are multiples of 4).
#include "platform/native_file.h"

#include "win32.h"

#include <algorithm>

#include "file_times.h"
#include "platform/dos_error.h"
#include "system_text.h"

namespace platform {

namespace {

// Other opens may read, write, delete or rename the file while this handle is open.
constexpr DWORD kShare = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// Caps each WriteFile call at 2^30 bytes; larger counts loop over several calls.
constexpr DWORD kLargestCall = DWORD{1} << 30;

// Values 0 to 2 are looked up as the standard handles on every call; any other value is cast back
// to the handle it came from.
HANDLE ToHandle(FileHandle handle) {
    switch (handle.Value()) {
        case 0:
            return ::GetStdHandle(STD_INPUT_HANDLE);
        case 1:
            return ::GetStdHandle(STD_OUTPUT_HANDLE);
        case 2:
            return ::GetStdHandle(STD_ERROR_HANDLE);
        default:
            return reinterpret_cast<HANDLE>(handle.Value());
    }
}

FileHandle FromHandle(HANDLE handle) {
    return FileHandle::FromValue(reinterpret_cast<intptr_t>(handle));
}

// Opens or creates; anything but a regular file (a directory, a device, a
// pipe) gives 5.
DosError OpenFile(const char* path, DWORD access, DWORD disposition, DWORD attributes,
                  FileHandle& handle) {
    handle = FileHandle();
    const std::wstring wide = detail::Wide(path);
    // A directory is refused before CreateFileW: an exclusive create over it reports that the file
    // exists, and every other disposition gets access denied.
    const DWORD kind = ::GetFileAttributesW(wide.c_str());
    if (kind != INVALID_FILE_ATTRIBUTES && (kind & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return disposition == CREATE_NEW ? DosError::kFileExists : DosError::kAccessDenied;
    const HANDLE file =
        ::CreateFileW(wide.c_str(), access, kShare, nullptr, disposition, attributes, nullptr);
    if (file == INVALID_HANDLE_VALUE) return detail::LastDosError();
    // Consoles, pipes and character devices are closed again and refused, so only disk files get a
    // handle.
    if (::GetFileType(file) != FILE_TYPE_DISK) {
        ::CloseHandle(file);
        return DosError::kAccessDenied;
    }
    handle = FromHandle(file);
    return DosError::kNone;
}

}  // namespace

DosError NativeOpen(const char* path, uint16_t accessMode, FileHandle& handle) noexcept {
    handle = FileHandle();
    static constexpr DWORD kAccess[] = {GENERIC_READ, GENERIC_WRITE, GENERIC_READ | GENERIC_WRITE};
    // Only the low three bits choose the access: 0 is read, 1 is write and 2 is both, while 3 to 7
    // are invalid. For example, 0x42 gives 2, read and write; higher bits are ignored.
    const unsigned code = accessMode & 7u;
    if (code > 2) return DosError::kInvalidAccessCode;
    return OpenFile(path, kAccess[code], OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, handle);
}

DosError NativeCreate(const char* path, uint8_t attribute, FileHandle& handle) noexcept {
    // Only bit 0 (read-only) of attribute is used. CREATE_ALWAYS empties an existing file.
    const DWORD attributes = (attribute & 0x01) ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL;
    return OpenFile(path, GENERIC_READ | GENERIC_WRITE, CREATE_ALWAYS, attributes, handle);
}

DosError NativeCreateNew(const char* path, FileHandle& handle) noexcept {
    return OpenFile(path, GENERIC_READ | GENERIC_WRITE, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, handle);
}

DosError NativeClose(FileHandle handle) noexcept {
    // The standard handles are never closed; closing one simply succeeds.
    if (handle.Value() >= 0 && handle.Value() <= 2) return DosError::kNone;
    return ::CloseHandle(ToHandle(handle)) ? DosError::kNone : DosError::kInvalidHandle;
}

DosError NativeRead(FileHandle handle, void* buffer, uint32_t& count) noexcept {
    DWORD got = 0;
    // On entry count is the number of bytes asked for; on return it is the number read, or 0 on
    // failure. A success with 0 bytes means the end of the file.
    const bool ok = ::ReadFile(ToHandle(handle), buffer, count, &got, nullptr) != 0;
    count = ok ? got : 0;
    return ok ? DosError::kNone : detail::LastDosError();
}

DosError NativeWrite(FileHandle handle, const void* buffer, uint32_t& count) noexcept {
    const char* bytes = static_cast<const char*>(buffer);
    uint32_t done = 0;
    // Writes in chunks until everything is written, a call writes nothing, or an error occurs;
    // count always ends as the bytes actually written.
    while (done < count) {
        DWORD put = 0;
        const DWORD ask = std::min<DWORD>(count - done, kLargestCall);
        if (!::WriteFile(ToHandle(handle), bytes + done, ask, &put, nullptr)) {
            const DWORD why = ::GetLastError();
            count = done;
            // A full disk stops the write short, as under DOS.
            if (why == ERROR_DISK_FULL || why == ERROR_HANDLE_DISK_FULL) return DosError::kNone;
            // A handle opened for reading only is no handle to write with.
            if (why == ERROR_ACCESS_DENIED) return DosError::kInvalidHandle;
            return detail::DosErrorFromWindows(why);
        }
        // A call that wrote nothing stops the loop and reports a short count with no error.
        if (put == 0) break;
        done += put;
    }
    count = done;
    return DosError::kNone;
}

DosError NativeWriteAt(FileHandle handle, uint64_t offset, const void* buffer,
                       uint32_t count) noexcept {
    // Writes at an absolute offset and leaves the handle's current position where it was.
    const HANDLE file = ToHandle(handle);
    LARGE_INTEGER zero{}, here{};
    if (!::SetFilePointerEx(file, zero, &here, FILE_CURRENT)) return detail::LastDosError();
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD put = 0;
    // A short write counts as a failure; when the system set no error code, it is reported as disk
    // full.
    const bool ok = ::WriteFile(file, buffer, count, &put, &at) != 0 && put == count;
    const DosError error =
        ok ? DosError::kNone
           : (::GetLastError() != 0 ? detail::LastDosError() : DosError::kDiskFull);
    // A synchronous handle moves its position with such a write: put it back.
    ::SetFilePointerEx(file, here, nullptr, FILE_BEGIN);
    return error;
}

DosError NativeDelete(const char* path) noexcept {
    const std::wstring wide = detail::Wide(path);
    const DWORD kind = ::GetFileAttributesW(wide.c_str());
    // A directory is refused with access denied rather than passed to DeleteFileW.
    if (kind != INVALID_FILE_ATTRIBUTES && (kind & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return DosError::kAccessDenied;
    return ::DeleteFileW(wide.c_str()) ? DosError::kNone : detail::LastDosError();
}

DosError NativeFileSize(FileHandle handle, uint64_t& size) noexcept {
    LARGE_INTEGER bytes{};
    if (!::GetFileSizeEx(ToHandle(handle), &bytes)) return detail::LastDosError();
    size = static_cast<uint64_t>(bytes.QuadPart);
    return DosError::kNone;
}

// Only the last-write time is read, packed into the DOS date and time form.
DosError NativeGetFileTime(FileHandle handle, PackedDateTime& modified) noexcept {
    FILETIME written;
    if (!::GetFileTime(ToHandle(handle), nullptr, nullptr, &written)) return detail::LastDosError();
    modified = detail::PackFileTime(written);
    return DosError::kNone;
}

DosError NativeSetFileTime(FileHandle handle, PackedDateTime modified) noexcept {
    const FILETIME written = detail::FileTimeOfPacked(modified);
    if (!::SetFileTime(ToHandle(handle), nullptr, nullptr, &written)) return detail::LastDosError();
    return DosError::kNone;
}

// Only a console accepts GetConsoleMode, so files and pipes give false.
bool NativeIsTerminal(FileHandle handle) noexcept {
    DWORD mode = 0;
    return ::GetConsoleMode(ToHandle(handle), &mode) != 0;
}

// Value 2 reaches STD_ERROR_HANDLE through ToHandle on every use.
FileHandle FileHandle::StandardError() noexcept {
    return FileHandle(2);
}

}  // namespace platform
