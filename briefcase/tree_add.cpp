/*
 * Adds to a briefcase every file that WalkBelow passes in below a directory and matching a
 * pattern, adding each unforced. A registered progress observer hears each file's path, size and
 * status.
 */
#include "briefcase/tree_add.h"

#include <string>
#include <vector>

#include "briefcase/file_transfer.h"
#include "briefcase/progress_observer.h"
#include "briefcase/tree_walk.h"

namespace kwdll {

void AddTreeFiles(std::string_view directory, std::string_view pattern, const Briefcase& handle) {
    const DirectoryVisitor visit = [&](const std::string& officeDirectory,
                                       std::vector<platform::FindEntry>& files) {
        for (const platform::FindEntry& file : files) {
            const std::string officePath = JoinPath(officeDirectory, file.name);
            // A path too long for JoinPath is neither added nor reported.
            if (officePath.empty()) continue;
            const uint16_t status = AddFile(handle, officePath, kUnforced);
            if (ProgressObserver* observer = GetProgressObserver()) {
                observer->OnTreeFile(officePath.c_str(), file.size, status);
            }
        }
        return WalkStep::kGoOn;
    };
    WalkBelow(directory, pattern, visit);
}

}  // namespace kwdll
