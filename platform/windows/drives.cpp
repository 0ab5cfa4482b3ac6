// Drives on Windows are the system's own: its drive letters, the current
// drive, and each drive's current directory (kept by the system in the
// hidden "=X:" variables, as the command interpreter keeps them). Paths
// resolve by their text; names take the case the file system holds.
#include "win32.h"

#include "current_directories.h"
#include "drive_root.h"
#include "platform/dos_text.h"
#include "platform/drives.h"
#include "system_text.h"

namespace platform {

namespace {

std::wstring DriveRelative(int drive) {
    return {static_cast<wchar_t>(L'A' + drive), L':', L'.'};
}

// The name an existing entry has on disk (long form, its own case), or
// nothing when path names no entry.
std::optional<std::string> OnDiskName(const std::string& path) {
    WIN32_FIND_DATAW found;
    const HANDLE search = ::FindFirstFileW(detail::Wide(path).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return std::nullopt;
    ::FindClose(search);
    return detail::Narrow(found.cFileName);
}

}  // namespace

void SetDriveTable(const DriveTable&) {}

const DriveTable& GetDriveTable() {
    static DriveTable table;
    const DWORD present = ::GetLogicalDrives();
    for (int d = 0; d < kDriveCount; ++d) {
        std::string& root = table.roots[static_cast<size_t>(d)];
        root.clear();
        if ((present >> d) & 1u) root = {static_cast<char>('A' + d), ':', '\\'};
    }
    return table;
}

// The system's letters need no table from the host.
void SetDriveTableSource(DriveTableSource) noexcept {}

// Nothing is kept open between calls here: a hold has nothing to keep.
void ReleaseDriveHandles() noexcept {}
DriveHandleHold::DriveHandleHold() noexcept = default;
DriveHandleHold::~DriveHandleHold() = default;

bool IsDriveMapped(int drive) noexcept {
    return drive >= 0 && drive < kDriveCount && ((::GetLogicalDrives() >> drive) & 1u) != 0;
}

int GetCurrentDrive() {
    wchar_t here[MAX_PATH];
    const DWORD length = ::GetCurrentDirectoryW(MAX_PATH, here);
    if (length >= 2 && length < MAX_PATH && here[1] == L':') {
        const int drive = DriveIndex(static_cast<char>(here[0] < 128 ? here[0] : 0));
        if (drive >= 0) return drive;
    }
    return 2;
}

namespace detail {

void RememberCurrentDirectory(int drive, const std::wstring& directory) {
    const wchar_t name[] = {L'=', static_cast<wchar_t>(L'A' + drive), L':', 0};
    ::SetEnvironmentVariableW(name, directory.c_str());
}

}  // namespace detail

bool SelectDrive(int drive) {
    const std::optional<std::string> current = GetCurrentDirectory(drive);
    if (!current) return false;
    const int previous = GetCurrentDrive();
    if (const std::optional<std::string> left = GetCurrentDirectory(previous))
        detail::RememberCurrentDirectory(previous, detail::Wide(*left));
    std::wstring target = detail::Wide(*current);
    if (!::SetCurrentDirectoryW(target.c_str())) {
        // Its directory has gone: the drive's root.
        target = {static_cast<wchar_t>(L'A' + drive), L':', L'\\'};
        if (!::SetCurrentDirectoryW(target.c_str())) return false;
    }
    detail::RememberCurrentDirectory(drive, target);
    return true;
}

std::optional<std::string> GetCurrentDirectory(int drive) {
    if (!IsDriveMapped(drive)) return std::nullopt;
    wchar_t full[MAX_PATH];
    const DWORD length = ::GetFullPathNameW(DriveRelative(drive).c_str(), MAX_PATH, full, nullptr);
    if (length == 0 || length >= MAX_PATH) return std::nullopt;
    std::string text = detail::Narrow(std::wstring_view(full, length));
    if (text.size() > 3 && text.back() == '\\') text.pop_back();
    text[0] = AsciiUpper(text[0]);
    return text;
}

std::optional<ResolvedPath> ResolvePath(std::string_view path) {
    return ResolvePath(path, nullptr);
}

std::optional<ResolvedPath> ResolvePath(std::string_view path, DosError* error) {
    if (error != nullptr) *error = DosError::kNone;
    auto fail = [error](DosError code) -> std::optional<ResolvedPath> {
        if (error != nullptr) *error = code;
        return std::nullopt;
    };
    if (path.empty() || path.find('\0') != std::string_view::npos)
        return fail(DosError::kPathNotFound);
    if (HasDrivePrefix(path) && !IsDriveMapped(DriveIndex(path[0])))
        return fail(DosError::kInvalidDrive);
    std::optional<std::string> full = FullPath(path);
    if (!full) return fail(DosError::kInvalidDrive);
    const int drive = DriveIndex((*full)[0]);
    if (!IsDriveMapped(drive)) return fail(DosError::kInvalidDrive);

    ResolvedPath resolved;
    resolved.drive = drive;
    resolved.dos = detail::DriveDosPath(drive, {});
    std::string_view rest = std::string_view(*full).substr(3);
    bool missing = false;
    while (!rest.empty()) {
        const size_t end = std::min(rest.find('\\'), rest.size());
        const std::string_view piece = rest.substr(0, end);
        rest.remove_prefix(end < rest.size() ? end + 1 : end);
        std::string candidate = resolved.dos;
        if (!IsDriveRoot(resolved)) candidate += '\\';
        const size_t at = candidate.size();
        candidate += piece;
        // A wildcard would be taken as a pattern; no entry can hold one.
        std::optional<std::string> name;
        if (!missing && piece.find_first_of("*?") == std::string_view::npos)
            name = OnDiskName(candidate);
        if (name) {
            candidate.replace(at, std::string::npos, *name);
        } else if (!missing) {
            missing = true;
            resolved.lastMissing = rest.empty() && ::GetLastError() == ERROR_FILE_NOT_FOUND;
        }
        resolved.dos = std::move(candidate);
    }
    resolved.host = resolved.dos;
    return resolved;
}

std::optional<std::string> DosPathOfHostPath(std::string_view hostPath) {
    if (hostPath.empty()) return std::nullopt;
    wchar_t full[MAX_PATH];
    const DWORD length =
        ::GetFullPathNameW(detail::Wide(hostPath).c_str(), MAX_PATH, full, nullptr);
    if (length < 3 || length >= MAX_PATH || full[1] != L':') return std::nullopt;
    std::string text = detail::Narrow(std::wstring_view(full, length));
    if (!IsDriveMapped(DriveIndex(text[0]))) return std::nullopt;
    text[0] = AsciiUpper(text[0]);
    if (text.size() > 3 && text.back() == '\\') text.pop_back();
    return text;
}

}  // namespace platform
