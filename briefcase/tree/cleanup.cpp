#include "briefcase/tree/cleanup.h"

#include <optional>
#include <string>
#include <vector>

#include "briefcase/common/directory_primitives.h"
#include "briefcase/common/path_text.h"
#include "briefcase/common/status_codes.h"
#include "briefcase/tree/tree_walk.h"
#include "platform/drives.h"

namespace kwdll {

void PruneDirectories(Briefcase& handle, std::string_view directory) {
    if (directory.size() > kMaxPathLength) return;
    const std::string here(directory);
    // A directory that cannot be made current is left alone with its subtree.
    if (EnterDirectory(here) != Status::kSuccess) return;

    std::vector<std::string> subdirectories;
    platform::DirectorySearch search;
    platform::FindEntry entry;
    for (platform::DosError result = search.First(here + "\\*.*", platform::kAttrDirectory, entry);
         result == platform::DosError::kNone; result = search.Next(entry)) {
        if (entry.name == "." || entry.name == "..") continue;
        if (entry.attributes != platform::kAttrDirectory) continue;
        // A link is neither followed nor removed: it may lead to an office
        // folder, whose empty subfolders are not the briefcase's to prune.
        if (entry.symbolicLink) continue;
        subdirectories.push_back(std::move(entry.name));
    }

    for (const std::string& name : subdirectories) {
        const std::string below = JoinPath(here, name);
        if (below.empty()) continue;
        PruneDirectories(handle, below);
        // Back to the parent by its full path rather than "..": when the child
        // could not be entered, ".." would climb one level too far. Either way
        // the directory being removed is never the current one.
        EnterDirectory(here);
        DeleteDirectory(below);
    }
}

Status CleanupBriefcaseTree(Briefcase& handle) {
    // A root that is too long or a bare drive is refused with the export's
    // only failure value; nothing is pruned.
    if (!handle.IsValid()) return Status::kBadParameter;
    const std::optional<std::string> held =
        platform::GetCurrentDirectory(platform::GetCurrentDrive());
    PruneDirectories(handle, handle.Root());
    if (!held) return Status::kBadParameter;
    return EnterDirectory(*held).status;
}

}  // namespace kwdll
