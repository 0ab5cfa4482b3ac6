#include "briefcase/common/briefcase_handle.h"

#include "platform/dos_text.h"
#include "platform/drives.h"

namespace kwdll {

namespace {

// A colon past the drive prefix of a full path: no DOS name holds one, and the
// searches never show such a host name.
bool HoldsColonName(std::string_view full) {
    return full.find(':', 2) != std::string_view::npos;
}

}  // namespace

RootFault RootFaultOf(std::string_view root) {
    if (root.size() > kMaxRootLength) return RootFault::kTooLong;
    // "A:" is what "A:\" becomes; an empty root joins as "\C\...", the
    // current drive's root.
    if (root.empty() || (root.size() == 2 && platform::HasDrivePrefix(root))) {
        return RootFault::kDriveRoot;
    }
    const std::optional<std::string> full = platform::FullPath(root);
    if (!full) return RootFault::kNone;
    if (full->size() == 3) return RootFault::kDriveRoot;
    // Copies lie at ROOT\<letter>\...: below a deeper root, the piece read
    // as the drive letter is the root's own second folder.
    if (full->find('\\', 3) != std::string::npos) return RootFault::kTooDeep;
    return RootFault::kNone;
}

Briefcase::Briefcase(std::string_view root) noexcept {
    if (root.ends_with('\\')) root.remove_suffix(1);
    if (root.size() > kMaxRootLength) {
        valid_ = false;
        takesCopies_ = false;
        return;
    }
    root.copy(root_, root.size());
    const RootFault fault = RootFaultOf(root);
    // An empty root keeps the standing it has for the walks, but takes no
    // copies: they would land in the current drive's root directory.
    if (fault == RootFault::kDriveRoot && !root.empty()) valid_ = false;
    takesCopies_ = fault == RootFault::kNone;
}

std::optional<std::string> Briefcase::BriefcaseDirectoryOf(std::string_view officePath) const {
    if (!takesCopies_ || officePath.empty() || officePath.size() > kMaxPathLength)
        return std::nullopt;
    // Mapped in its resolved form, so "..", "." and a drive's current
    // directory can never lead the copy out of ROOT\<letter>.
    const std::optional<std::string> full = platform::FullPath(officePath);
    if (!full || full->size() > kMaxPathLength || HoldsColonName(*full)) return std::nullopt;
    const size_t lastSeparator = full->rfind('\\');
    std::string result = root_;
    result += '\\';
    // The drive's folder is named by the upper-case letter however the path
    // spells it: "c:\W" and "C:\W" are one office folder, and a second
    // folder "c" beside "C" would hold a stale copy of the same file.
    result += platform::AsciiUpper(full->front());
    result.append(*full, 2, lastSeparator - 2);
    if (result.size() > kMaxPathLength) return std::nullopt;
    return result;
}

std::optional<std::string> Briefcase::BriefcasePathOf(std::string_view officePath) const {
    std::optional<std::string> directory = BriefcaseDirectoryOf(officePath);
    if (!directory) return std::nullopt;
    const std::string full = *platform::FullPath(officePath);
    std::string result = std::move(DropTrailingBackslash(*directory));
    result += '\\';
    result.append(full, full.rfind('\\') + 1);
    if (result.size() > kMaxPathLength) return std::nullopt;
    return result;
}

std::optional<std::string> Briefcase::OfficePathOf(std::string_view briefcasePath) const {
    if (briefcasePath.size() > kMaxPathLength) return std::nullopt;
    const std::optional<std::string> resolved = platform::FullPath(briefcasePath);
    if (!resolved || resolved->size() > kMaxPathLength || HoldsColonName(*resolved)) {
        return std::nullopt;
    }
    const std::string_view full = *resolved;
    // Cut three pieces as a backslash tokenizer does: skip leading backslashes,
    // and consume the one backslash that ends a piece.
    size_t position = 0;
    std::string_view piece;
    for (int index = 0; index < 3; ++index) {
        while (position < full.size() && full[position] == '\\') ++position;
        if (position >= full.size()) return std::nullopt;
        const size_t end = full.find('\\', position);
        piece = full.substr(
            position, end == std::string_view::npos ? std::string_view::npos : end - position);
        position = end == std::string_view::npos ? full.size() : end + 1;
    }
    std::string result(piece);
    result += ":\\";
    result += full.substr(position);
    if (result.size() > kMaxPathLength) return std::nullopt;
    return result;
}

bool Briefcase::Contains(std::string_view path) const {
    if (!valid_) return false;
    const std::optional<platform::ResolvedPath> root = platform::ResolvePath(root_);
    const std::optional<platform::ResolvedPath> inner = platform::ResolvePath(path);
    if (!root || !inner) return false;
    const std::string& outer = root->dos;
    return inner->dos.size() > outer.size() + 1 && inner->dos.starts_with(outer) &&
           inner->dos[outer.size()] == '\\';
}

}  // namespace kwdll
