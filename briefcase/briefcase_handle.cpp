/*
 * Maps an office path such as C:\W\F.TXT to its copy under the briefcase root, ROOT\C\W\F.TXT, and
 * maps a copy's path back. The constructor stores the root in the fixed buffer root_ and clears
 * valid_ when it is too long. BriefcaseDirectoryOf checks valid_, and BriefcasePathOf builds on it
 * by adding the file name. OfficePathOf reads the third backslash piece as the drive letter, so it
 * expects a root of a drive and one folder.
 */
#include "briefcase/briefcase_handle.h"

#include <cstring>

#include "platform/path_split.h"

namespace kwdll {

Briefcase::Briefcase(char* hostRoot) noexcept {
    if (hostRoot == nullptr) return;
    // This edits the caller's buffer in place, so "D:\BC\" becomes "D:\BC" before it is measured.
    DropTrailingBackslash(hostRoot);
    const size_t length = std::strlen(hostRoot);
    if (length > kMaxRootLength) {
        valid_ = false;
        return;
    }
    // The length plus one also copies the terminating NUL.
    std::memcpy(root_, hostRoot, length + 1);
}

std::optional<std::string> Briefcase::BriefcaseDirectoryOf(std::string_view officePath) const {
    if (!valid_ || officePath.empty() || officePath.size() > kMaxPathLength) return std::nullopt;
    platform::PathParts parts = platform::SplitPath(officePath);
    DropTrailingBackslash(parts.directory);
    std::string result = root_;
    result += '\\';
    // The office path's first character, its drive letter, names the folder under the root. For
    // root D:\BC and C:\W\F.TXT, this gives D:\BC\C followed by the split directory without its
    // trailing backslash.
    result += officePath.front();
    result += parts.directory;
    // The joined text is checked again, because root plus path can exceed the limit even when each
    // fits.
    if (result.size() > kMaxPathLength) return std::nullopt;
    return result;
}

std::optional<std::string> Briefcase::BriefcasePathOf(std::string_view officePath) const {
    std::optional<std::string> directory = BriefcaseDirectoryOf(officePath);
    if (!directory) return std::nullopt;
    const platform::PathParts parts = platform::SplitPath(officePath);
    // The trailing backslash is dropped so that the name is joined with exactly one, for example
    // D:\BC\C\W plus \F.TXT.
    std::string result = std::move(DropTrailingBackslash(*directory));
    result += '\\';
    result += parts.name;
    result += parts.extension;
    if (result.size() > kMaxPathLength) return std::nullopt;
    return result;
}

std::optional<std::string> Briefcase::OfficePathOf(std::string_view briefcasePath) const {
    if (briefcasePath.size() > kMaxPathLength) return std::nullopt;
    // Cut three pieces as a backslash tokenizer does: skip leading backslashes,
    // and consume the one backslash that ends a piece.
    size_t position = 0;
    std::string_view piece;
    // For D:\BC\C\W\F.TXT the pieces are "D:", "BC" and "C", and position is left at W\F.TXT.
    for (int index = 0; index < 3; ++index) {
        while (position < briefcasePath.size() && briefcasePath[position] == '\\') ++position;
        if (position >= briefcasePath.size()) return std::nullopt;
        const size_t end = briefcasePath.find('\\', position);
        piece = briefcasePath.substr(
            position, end == std::string_view::npos ? std::string_view::npos : end - position);
        position = end == std::string_view::npos ? briefcasePath.size() : end + 1;
    }
    // The third piece becomes the drive, giving C:\W\F.TXT.
    std::string result(piece);
    result += ":\\";
    result += briefcasePath.substr(position);
    if (result.size() > kMaxPathLength) return std::nullopt;
    return result;
}

}  // namespace kwdll
