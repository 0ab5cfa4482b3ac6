// A new file written beside its target under a hidden temporary name and
// moved over the target in one step (MoveFileEx with REPLACE_EXISTING).
#include "platform/replacement.h"

#include "win32.h"

#include "file_handle.h"
#include "platform/dos_error.h"
#include "platform/dos_text.h"
#include "replacement_name.h"
#include "system_text.h"

namespace platform {

namespace {

// The name the folder lists for path (its own case), or nothing.
std::optional<std::wstring> ListedName(const std::wstring& path) {
    WIN32_FIND_DATAW found;
    const HANDLE search = ::FindFirstFileW(path.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return std::nullopt;
    ::FindClose(search);
    return std::wstring(found.cFileName);
}

std::wstring LastComponent(const std::wstring& path) {
    const size_t cut = path.find_last_of(L"\\/");
    return cut == std::wstring::npos ? path : path.substr(cut + 1);
}

}  // namespace

std::unique_ptr<Replacement> Replacement::Begin(const ResolvedPath& target, DosError* error,
                                                NewFileWatcher* watcher) {
    auto fail = [error](DosError code) -> std::unique_ptr<Replacement> {
        if (error != nullptr) *error = code;
        return nullptr;
    };
    if (error != nullptr) *error = DosError::kNone;
    const std::string& final = target.host;
    const DWORD kind = ::GetFileAttributesW(detail::Wide(final).c_str());
    if (kind != INVALID_FILE_ATTRIBUTES &&
        (kind & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0)
        return fail(DosError::kAccessDenied);
    const size_t cut = final.find_last_of('\\');
    if (cut == std::string::npos) return fail(DosError::kPathNotFound);
    const std::string folder = final.substr(0, cut + 1);
    const DWORD folderKind = ::GetFileAttributesW(detail::Wide(folder).c_str());
    if (folderKind == INVALID_FILE_ATTRIBUTES || (folderKind & FILE_ATTRIBUTE_DIRECTORY) == 0)
        return fail(DosError::kPathNotFound);

    // Five hexadecimal digits from a counter started at a varying point.
    static unsigned counter = ::GetTickCount() ^ ::GetCurrentProcessId();
    for (int attempt = 0; attempt < 64; ++attempt) {
        const std::string name = detail::ReplacementName(++counter);
        const std::string temporary = folder + name;
        if (watcher != nullptr && !watcher->Starting(name)) return fail(DosError::kAccessDenied);
        const HANDLE file =
            ::CreateFileW(detail::Wide(temporary).c_str(), GENERIC_READ | GENERIC_WRITE,
                          FILE_SHARE_READ, nullptr, CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            const DWORD why = ::GetLastError();
            if (watcher != nullptr) watcher->Finished(name);
            if (why == ERROR_FILE_EXISTS || why == ERROR_ALREADY_EXISTS) continue;
            return fail(detail::DosErrorFromWindows(why));
        }
        auto replacement = std::unique_ptr<Replacement>(
            new Replacement(final, temporary, detail::StreamOnNewFile(file)));
        replacement->watcher_ = watcher;
        replacement->watchedName_ = name;
        return replacement;
    }
    return fail(DosError::kFileExists);
}

Replacement::Replacement(std::string final, std::string temporary, std::unique_ptr<Stream> file)
    : final_(std::move(final)), temporary_(std::move(temporary)), file_(std::move(file)) {}

Replacement::~Replacement() {
    Abandon();
}

void Replacement::Abandon() noexcept {
    if (!temporary_.empty()) {
        file_->Close();
        if (!::DeleteFileW(detail::Wide(temporary_).c_str()) &&
            ::GetLastError() != ERROR_FILE_NOT_FOUND) {
            watchedName_.clear();  // still there: the watcher keeps it named
        }
        temporary_.clear();
    }
    Finished();
}

DosError Replacement::Commit(uint32_t) {
    if (temporary_.empty()) return DosError::kInvalidHandle;
    if (const DosError closed = file_->Close(); closed != DosError::kNone) {
        Abandon();
        return closed;
    }
    const std::wstring final = detail::Wide(final_);
    const std::wstring temporary = detail::Wide(temporary_);
    // The folder folds case: a name that reaches an entry listed under
    // another case would replace that other file.
    if (const std::optional<std::wstring> listed = ListedName(final);
        listed && *listed != LastComponent(final)) {
        Abandon();
        return DosError::kFileExists;
    }
    // The copy is no temporary any more; it keeps only the archive bit.
    ::SetFileAttributesW(temporary.c_str(), FILE_ATTRIBUTE_ARCHIVE);
    if (!::MoveFileExW(temporary.c_str(), final.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const DosError error = detail::LastDosError();
        Abandon();
        return error;
    }
    temporary_.clear();
    Finished();
    return DosError::kNone;
}

}  // namespace platform
