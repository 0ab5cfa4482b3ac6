// Private temporary files: a folder of its own in the user's temporary
// folder, and in it the name GetTempFileName makes (PREFIXxxxx.TMP, created).
#include "platform/temp_files.h"

#include "win32.h"

#include <cstdio>

#include "platform/dos_error.h"
#include "system_text.h"

namespace platform {

// GetTempPathW returns 0 on failure, or the needed size when the buffer is too small (more than
// MAX_PATH). Either case falls back to "C:\\".
std::string TempFolderRoot() {
    wchar_t folder[MAX_PATH + 1];
    const DWORD length = ::GetTempPathW(MAX_PATH + 1, folder);
    if (length == 0 || length > MAX_PATH) return "C:\\";
    return detail::Narrow(std::wstring_view(folder, length));
}

DosError CreatePrivateTempFile(std::string_view prefix, std::string& path) {
    path.clear();
    std::string root = TempFolderRoot();
    if (!root.empty() && root.back() != '\\') root += '\\';
    // A folder no one else made: created here, not found.
    unsigned seed = ::GetTickCount() ^ (::GetCurrentProcessId() << 16);
    std::wstring folder;
    for (int attempt = 0;; ++attempt) {
        // Only an existing name leads to another try, and after 100 such names the function gives
        // up. Any other CreateDirectoryW error is returned at once.
        if (attempt == 100) return DosError::kAccessDenied;
        char name[16];
        std::snprintf(name, sizeof name, "KW%08X", seed++);
        folder = detail::Wide(root + name);
        if (::CreateDirectoryW(folder.c_str(), nullptr)) break;
        const DWORD why = ::GetLastError();
        if (why != ERROR_ALREADY_EXISTS) return detail::DosErrorFromWindows(why);
    }
    wchar_t file[MAX_PATH];
    // With unique 0, GetTempFileNameW picks the name itself and creates the empty file. On failure
    // the new folder is removed, and kGeneralFailure stands in if the last error maps to kNone.
    if (::GetTempFileNameW(folder.c_str(), detail::Wide(prefix).c_str(), 0, file) == 0) {
        const DosError error = detail::LastDosError();
        ::RemoveDirectoryW(folder.c_str());
        return error != DosError::kNone ? error : DosError::kGeneralFailure;
    }
    path = detail::Narrow(file);
    return DosError::kNone;
}

// Removes the folder holding path. RemoveDirectoryW fails on a folder that still has entries, so
// this returns false then, and also when path has no separator.
bool RemoveTempDirectoryIfEmpty(std::string_view path) {
    const size_t cut = path.find_last_of("\\/");
    if (cut == std::string_view::npos) return false;
    return ::RemoveDirectoryW(detail::Wide(path.substr(0, cut)).c_str()) != 0;
}

}  // namespace platform
