// Directory search and services on Windows: the system's directory listing,
// its attribute bits and its file times, with the DOS rules of the interface
// (sorted snapshots, the attribute filter, refusals as DOS gives them).
#include "win32.h"

#include <algorithm>

#include "current_directories.h"
#include "file_times.h"
#include "platform/attributes.h"
#include "platform/cause.h"
#include "platform/directory.h"
#include "platform/dos_error.h"
#include "platform/dos_text.h"
#include "platform/drives.h"
#include "platform/replacement.h"
#include "removal_rules.h"
#include "search_pattern.h"
#include "search_rules.h"
#include "system_text.h"

namespace platform {

namespace {

// The DOS bits of a Windows attribute word (NORMAL and the rest drop out).
uint8_t DosBits(DWORD attributes) {
    return static_cast<uint8_t>(
        attributes & (kAttrReadOnly | kAttrHidden | kAttrSystem | kAttrDirectory | kAttrArchive));
}

// The size joins the two 32-bit halves: high 1 and low 0x10 give 4294967312. A directory reports
// size 0 whatever the system says. The link flag comes from the reparse-point bit.
FindEntry EntryOf(const WIN32_FIND_DATAW& found) {
    FindEntry entry;
    entry.name = detail::Narrow(found.cFileName);
    entry.attributes = DosBits(found.dwFileAttributes);
    entry.stamp = detail::PackFileTime(found.ftLastWriteTime);
    entry.size = (uint64_t{found.nFileSizeHigh} << 32) | found.nFileSizeLow;
    entry.symbolicLink = (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    if (entry.attributes & kAttrDirectory) entry.size = 0;
    return entry;
}

// Whether some drive has this directory as its current one. One that is not
// there (or no directory) is left for RemoveDirectory to call missing.
bool IsCurrentSomewhere(const ResolvedPath& path) {
    // The target must exist as a directory, otherwise the answer is false and the later checks
    // report it.
    const DWORD kind = ::GetFileAttributesW(detail::Wide(path.host).c_str());
    if (kind == INVALID_FILE_ATTRIBUTES || (kind & FILE_ATTRIBUTE_DIRECTORY) == 0) return false;
    // Every drive's current directory is compared, in its DOS form and ignoring case, so C:\GAMES
    // matches c:\games.
    for (int d = 0; d < kDriveCount; ++d) {
        const std::optional<std::string> current = GetCurrentDirectory(d);
        if (current && EqualIgnoringCase(*current, path.dos)) return true;
    }
    return false;
}

}  // namespace

DosError DirectorySearch::First(std::string_view pattern, uint8_t filter, FindEntry& entry,
                                SearchDetail) {
    // Unnamable() stays empty: the system refuses such names.
    if (const DosError refused = Restart(pattern); refused != DosError::kNone) return refused;
    // The pattern is split into the folder to list and the name part, which is matched here rather
    // than by the system.
    const auto [directory, namePattern] = detail::SplitSearchPattern(pattern);

    DosError error = DosError::kNone;
    const std::optional<ResolvedPath> resolved = ResolvePath(directory, &error);
    if (!resolved) return error;
    const DWORD kind = ::GetFileAttributesW(detail::Wide(resolved->host).c_str());
    if (kind == INVALID_FILE_ATTRIBUTES || (kind & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        // DOS says only "path not found"; the system's word tells a missing
        // folder from a file in its place.
        const DWORD why = kind == INVALID_FILE_ATTRIBUTES ? ::GetLastError() : ERROR_DIRECTORY;
        NoteCause({DosError::kPathNotFound, static_cast<int>(why)});
        return DosError::kPathNotFound;
    }
    // A pattern naming only a folder, such as C:\DIR\, finds nothing once the folder is known to
    // exist.
    if (namePattern.empty()) return DosError::kNoMoreFiles;

    std::string all = resolved->host;
    // The folder is listed whole with "*", so the DOS wildcard rules of MatchesWildcard decide the
    // matches and not the system's. A drive root gets no extra backslash before the "*".
    if (!IsDriveRoot(*resolved)) all += '\\';
    all += '*';
    WIN32_FIND_DATAW found;
    // FindExInfoBasic skips fetching short names, which are never used here.
    const HANDLE search = ::FindFirstFileExW(detail::Wide(all).c_str(), FindExInfoBasic, &found,
                                             FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) {
        const DWORD why = ::GetLastError();
        // An empty listing is reported as no more files, not as an error.
        return why == ERROR_FILE_NOT_FOUND ? DosError::kNoMoreFiles
                                           : detail::DosErrorFromWindows(why);
    }
    std::vector<FindEntry> dots;
    do {
        FindEntry candidate = EntryOf(found);
        const bool dot = candidate.name == "." || candidate.name == "..";
        if (!MatchesWildcard(namePattern, candidate.name)) continue;
        if ((candidate.attributes & kAttrVolume) != 0) continue;
        // Replacement names never become entries. They are kept in reserved_ and filtered only by
        // the directory bit.
        if (IsReplacementName(candidate.name)) {
            if (detail::PassesDirectoryBit((candidate.attributes & kAttrDirectory) != 0, filter))
                reserved_.push_back(std::move(candidate.name));
            continue;
        }
        if (!detail::PassesAttributeFilter(candidate.attributes, filter)) continue;
        (dot ? dots : entries_).push_back(std::move(candidate));
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);

    // DOS shows "." and ".." first, and not in a drive's root.
    if (IsDriveRoot(*resolved)) dots.clear();
    detail::SortByName(dots);
    entries_.insert(entries_.begin(), dots.begin(), dots.end());
    // Finish is told how many leading entries are the dots.
    return Finish(dots.size(), entry);
}

DosError ChangeDirectory(std::string_view path) {
    DosError error = DosError::kNone;
    const std::optional<ResolvedPath> resolved = ResolvePath(path, &error);
    // Every resolution failure reads as path not found, except an invalid drive, which DOS reports
    // as such.
    if (!resolved) return error == DosError::kInvalidDrive ? error : DosError::kPathNotFound;
    const DWORD kind = ::GetFileAttributesW(detail::Wide(resolved->host).c_str());
    if (kind == INVALID_FILE_ATTRIBUTES || (kind & FILE_ATTRIBUTE_DIRECTORY) == 0)
        return DosError::kPathNotFound;
    const std::wstring wide = detail::Wide(resolved->host);
    // Only the current drive changes the process directory. Another drive's directory is only
    // recorded, so selecting C: and changing D:\X leaves the process in C:.
    if (resolved->drive == GetCurrentDrive() && !::SetCurrentDirectoryW(wide.c_str()))
        return detail::LastDosError();
    // The system keeps another drive's directory in "=X:" until that drive is
    // selected, as the command interpreter does.
    detail::RememberCurrentDirectory(resolved->drive, wide);
    return DosError::kNone;
}

DosError MakeDirectory(std::string_view path) {
    DosError error = DosError::kNone;
    const std::optional<ResolvedPath> resolved = ResolvePath(path, &error);
    if (!resolved) return error;
    if (::CreateDirectoryW(detail::Wide(resolved->host).c_str(), nullptr)) return DosError::kNone;
    const DWORD why = ::GetLastError();
    // An existing name is refused as access denied, as DOS does.
    if (why == ERROR_ALREADY_EXISTS) return DosError::kAccessDenied;
    return detail::DosErrorFromWindows(why);
}

DosError RemoveDirectory(std::string_view path) {
    DosError error = DosError::kNone;
    const std::optional<ResolvedPath> resolved = ResolvePath(path, &error);
    if (!resolved) return error;
    // The DOS refusals come first, with IsCurrentSomewhere deciding whether the directory is in
    // use; a missing path or a file is checked only after that.
    if (const DosError refused = detail::RemoveDirectoryRefusal(*resolved, IsCurrentSomewhere);
        refused != DosError::kNone)
        return refused;
    const DWORD kind = ::GetFileAttributesW(detail::Wide(resolved->host).c_str());
    if (kind == INVALID_FILE_ATTRIBUTES) return DosError::kPathNotFound;
    if ((kind & FILE_ATTRIBUTE_DIRECTORY) == 0) return DosError::kPathNotFound;
    if (::RemoveDirectoryW(detail::Wide(resolved->host).c_str())) return DosError::kNone;
    const DWORD why = ::GetLastError();
    if (why == ERROR_FILE_NOT_FOUND || why == ERROR_PATH_NOT_FOUND) return DosError::kPathNotFound;
    return detail::DosErrorFromWindows(why);
}

DosError DeleteFile(std::string_view path) {
    DosError error = DosError::kNone;
    const std::optional<ResolvedPath> resolved = ResolvePath(path, &error);
    if (!resolved) return error;
    const std::wstring wide = detail::Wide(resolved->host);
    const DWORD kind = ::GetFileAttributesW(wide.c_str());
    if (kind == INVALID_FILE_ATTRIBUTES) return detail::LastDosError();
    // The attributes are read first so that a directory or a read-only file is refused with DOS's
    // answer before the system is asked.
    if (const DosError refused = detail::DeleteFileRefusal((kind & FILE_ATTRIBUTE_DIRECTORY) != 0,
                                                           (kind & FILE_ATTRIBUTE_READONLY) != 0);
        refused != DosError::kNone)
        return refused;
    if (::DeleteFileW(wide.c_str())) return DosError::kNone;
    return detail::LastDosError();
}

DosError GetAttributes(std::string_view path, uint8_t& attributes) {
    DosError error = DosError::kNone;
    const std::optional<ResolvedPath> resolved = ResolvePath(path, &error);
    if (!resolved) return error;
    return GetHostAttributes(resolved->host, attributes);
}

DosError SetAttributes(std::string_view path, uint8_t attributes) {
    DosError error = DosError::kNone;
    const std::optional<ResolvedPath> resolved = ResolvePath(path, &error);
    if (!resolved) return error;
    return SetHostAttributes(resolved->host, attributes);
}

DosError GetHostAttributes(const std::string& hostPath, uint8_t& attributes) {
    const DWORD found = ::GetFileAttributesW(detail::Wide(hostPath).c_str());
    if (found == INVALID_FILE_ATTRIBUTES) return detail::LastDosError();
    attributes = DosBits(found);
    return DosError::kNone;
}

DosError SetHostAttributes(const std::string& hostPath, uint8_t attributes) {
    const std::wstring wide = detail::Wide(hostPath);
    const DWORD found = ::GetFileAttributesW(wide.c_str());
    if (found == INVALID_FILE_ATTRIBUTES) return detail::LastDosError();
    // The directory bit is the entry's kind, not something to set.
    DWORD wanted = attributes & (kAttrReadOnly | kAttrHidden | kAttrSystem | kAttrArchive);
    // A file left with no bits gets FILE_ATTRIBUTE_NORMAL, since the system takes that bit only on
    // its own. Asking for just 0x10 on a file therefore sets NORMAL, while a directory gets 0.
    if (wanted == 0 && (found & FILE_ATTRIBUTE_DIRECTORY) == 0) wanted = FILE_ATTRIBUTE_NORMAL;
    if (!::SetFileAttributesW(wide.c_str(), wanted)) return detail::LastDosError();
    return DosError::kNone;
}

DosError SetHostDateTime(const std::string& hostPath, PackedDateTime modified) {
    // FILE_WRITE_ATTRIBUTES is enough for SetFileTime. Backup semantics lets a directory open, and
    // the share flags keep other open handles from blocking the call.
    const HANDLE file = ::CreateFileW(detail::Wide(hostPath).c_str(), FILE_WRITE_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return detail::LastDosError();
    const FILETIME stamp = detail::FileTimeOfPacked(modified);
    // The null creation and access times stay as they are, so only the modification time changes.
    const bool ok = ::SetFileTime(file, nullptr, nullptr, &stamp) != 0;
    // The error is taken before CloseHandle, which could otherwise replace the last error.
    const DosError error = ok ? DosError::kNone : detail::LastDosError();
    ::CloseHandle(file);
    return error;
}

}  // namespace platform
