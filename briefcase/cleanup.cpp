#include "briefcase/cleanup.h"

#include <optional>
#include <string>
#include <vector>

#include "briefcase/directory_primitives.h"
#include "briefcase/path_text.h"
#include "briefcase/status_codes.h"
#include "briefcase/tree_walk.h"
#include "platform/drives.h"

namespace kwdll {

void PruneDirectories(Briefcase& handle, std::string_view directory) {
    if (directory.size() > kMaxPathLength) return;
    const std::string here(directory);
    // A directory that cannot be made current is left alone with its subtree.
    if (EnterDirectory(here) != kStatusSuccess) return;

    std::vector<std::string> subdirectories;
    platform::DirectorySearch search;
    platform::FindEntry entry;
    for (uint16_t result = search.First(here + "\\*.*", platform::kAttrDirectory, entry);
         result == 0; result = search.Next(entry)) {
        if (entry.name == "." || entry.name == "..") continue;
        if (entry.attributes != platform::kAttrDirectory) continue;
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

uint16_t CleanupBriefcaseTree(Briefcase& handle) {
    const std::optional<std::string> held =
        platform::GetCurrentDirectory(platform::GetCurrentDrive());
    if (handle.IsValid()) PruneDirectories(handle, handle.Root());
    return held ? EnterDirectory(*held) : kStatusBadParameter;
}

}  // namespace kwdll
