// Names that differ only in case, on Windows: its file systems fold case, so
// a folder lists at most one of them, and the name it lists is the one
// resolution found.
#include "platform/name_case.h"

#include "win32.h"

#include <algorithm>

#include "platform/dos_text.h"
#include "system_text.h"

namespace platform {

std::string_view LastName(const ResolvedPath& path) {
    const std::string_view dos(path.dos);
    const size_t cut = dos.find_last_of('\\');
    return cut == std::string_view::npos ? dos : dos.substr(cut + 1);
}

ResolvedPath WithLastName(const ResolvedPath& path, std::string_view name, bool lastMissing) {
    ResolvedPath result = path;
    const size_t cut = result.dos.find_last_of('\\');
    result.dos.replace(cut + 1, std::string::npos, name);
    result.host = result.dos;
    result.lastMissing = lastMissing;
    return result;
}

std::vector<std::string> NamesAlikeInCase(const ResolvedPath& path) {
    const std::string_view last = LastName(path);
    std::string all = path.host.substr(0, path.host.size() - last.size());
    all += '*';
    std::vector<std::string> names;
    WIN32_FIND_DATAW found;
    const HANDLE search = ::FindFirstFileW(detail::Wide(all).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        std::string name = detail::Narrow(found.cFileName);
        if (EqualIgnoringCase(name, last)) names.push_back(std::move(name));
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    std::sort(names.begin(), names.end());
    return names;
}

bool ListedExactly(const ResolvedPath& path) {
    const std::vector<std::string> names = NamesAlikeInCase(path);
    return std::find(names.begin(), names.end(), LastName(path)) != names.end();
}

}  // namespace platform
