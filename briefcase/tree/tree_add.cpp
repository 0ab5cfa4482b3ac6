#include "briefcase/tree/tree_add.h"

#include <optional>
#include <string>
#include <vector>

#include "briefcase/common/directory_primitives.h"
#include "briefcase/common/progress_observer.h"
#include "briefcase/transfer/file_transfer.h"
#include "briefcase/tree/tree_walk.h"
#include "platform/dos_text.h"
#include "platform/drives.h"
#include "platform/host_path.h"

namespace kwdll {

void AddTreeFiles(std::string_view directory, std::string_view pattern, const Briefcase& handle) {
    const DirectoryVisitor visit = [&](const std::string& officeDirectory,
                                       std::vector<platform::FindEntry>& files) {
        for (const platform::FindEntry& file : files) {
            const std::string officePath = JoinPath(officeDirectory, file.name);
            if (officePath.empty()) continue;
            const Outcome outcome = AddOfficeFile(handle, officePath, kUnforced, true);
            if (ProgressObserver* observer = GetProgressObserver()) {
                observer->OnTreeFile(officePath.c_str(), file.size, outcome);
            }
        }
        return WalkStep::kGoOn;
    };
    // A briefcase kept inside the tree being added (root C:\BC, tree C:) is
    // not added into itself, one level deeper on every run: the walk leaves
    // out the directory that is the briefcase root on the host.
    const std::optional<platform::ResolvedPath> root = platform::ResolvePath(handle.Root());
    const std::optional<platform::ResolvedPath> top = platform::ResolvePath(directory);
    if (root && top && platform::HostPathLiesBelow(root->host, top->host)) {
        const DirectoryGate notTheBriefcase = [&root](const std::string& below) {
            const std::optional<platform::ResolvedPath> resolved = platform::ResolvePath(below);
            return !resolved || resolved->host != root->host;
        };
        WalkBelow(directory, pattern, visit, platform::SearchDetail::kFull, &notTheBriefcase);
    } else {
        WalkBelow(directory, pattern, visit);
    }
    // The walk climbs back after each subdirectory, so the office drive's
    // current directory ends where it began: at the directory walked. A drive
    // given alone ("C:") stands for its root, as in the paths the walk forms.
    const bool bareDrive = directory.size() == 2 && platform::HasDrivePrefix(directory);
    EnterDirectory(bareDrive ? std::string(directory) + '\\' : std::string(directory));
}

}  // namespace kwdll
