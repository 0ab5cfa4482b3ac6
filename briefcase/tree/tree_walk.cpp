#include "briefcase/tree/tree_walk.h"

#include <utility>

#include "briefcase/common/directory_primitives.h"
#include "briefcase/common/path_text.h"
#include "briefcase/common/progress_observer.h"
#include "briefcase/common/status_codes.h"
#include "platform/cause.h"
#include "platform/dos_error.h"

namespace kwdll {

namespace {

constexpr uint8_t kDirectoryFilter = platform::kAttrDirectory;
constexpr size_t kTypicalFolder = 64;

bool IsDotEntry(std::string_view name) noexcept {
    return name == "." || name == "..";
}

constexpr platform::Cause kTooDeep{platform::DosError::kPathNotFound, 0,
                                   platform::Refusal::kPathTooLong};

void ReportSkipped(const std::string& path, const platform::Cause& cause) {
    if (ProgressObserver* observer = GetProgressObserver()) {
        observer->OnSkippedDirectory(path.c_str(), cause);
    }
}

// The cause of a directory that could not be entered: what the change of
// directory noted (the last cause was cleared before it), else kPathNotFound.
platform::Cause NotEntered() noexcept {
    const platform::Cause noted = platform::LastCause();
    return noted ? noted : platform::Cause(platform::DosError::kPathNotFound, 0);
}

// One search of the directory gives both its subdirectories (attribute byte
// exactly 0x10) and its plain files: the directory filter returns no hidden or
// system entry, so what carries no directory bit is what the normal-file
// filter would return.
// The search's result: kNone or kNoMoreFiles when the directory was read;
// for a failure, with the cause the search met.
platform::Cause ReadDirectory(const std::string& directory, std::string_view pattern,
                              platform::SearchDetail detail,
                              std::vector<std::string>& subdirectories,
                              std::vector<platform::FindEntry>& files) {
    platform::DirectorySearch search;
    platform::FindEntry entry;
    std::string searchPath = directory;
    searchPath += '\\';
    searchPath += pattern;
    platform::ClearLastCause();
    platform::DosError result = search.First(searchPath, kDirectoryFilter, entry, detail);
    const platform::Cause first = platform::CauseOf(result);
    for (; result == platform::DosError::kNone; result = search.Next(entry)) {
        if (IsDotEntry(entry.name)) continue;
        // A directory reached through a symbolic link is not descended into
        // (as find, cp -r and rsync -r do): a link to "." would loop for ever,
        // and one to an office folder would mix that folder into the tree.
        if (entry.symbolicLink && (entry.attributes & platform::kAttrDirectory) != 0) continue;
        if (entry.attributes == platform::kAttrDirectory) {
            subdirectories.push_back(std::move(entry.name));
        } else if ((entry.attributes & platform::kAttrDirectory) == 0) {
            files.push_back(std::move(entry));
        }
    }
    if (ProgressObserver* observer = GetProgressObserver()) {
        for (const std::string& name : search.Unnamable())
            observer->OnUnnamableEntry(directory.c_str(), name.c_str());
        for (const std::string& name : search.Reserved())
            observer->OnReservedEntry(directory.c_str(), name.c_str());
    }
    return first;
}

WalkStep Visit(const std::string& directory, std::string_view pattern, bool isTop,
               const DirectoryVisitor& visit, platform::SearchDetail detail,
               const DirectoryGate* gate) {
    platform::ClearLastCause();
    if (EnterDirectory(directory) != Status::kSuccess) {
        if (!isTop) ReportSkipped(directory, NotEntered());
        return WalkStep::kGoOn;
    }
    std::vector<std::string> subdirectories;
    std::vector<platform::FindEntry> files;
    // Room for a typical folder at once: growing one entry at a time from
    // nothing cost more allocations than anything else in a walk.
    files.reserve(kTypicalFolder);
    const platform::Cause read = ReadDirectory(directory, pattern, detail, subdirectories, files);
    if (read.error != platform::DosError::kNone && read.error != platform::DosError::kNoMoreFiles &&
        read.error != platform::DosError::kFileNotFound) {
        if (!isTop) ReportSkipped(directory, read);
        return WalkStep::kGoOn;
    }
    if (isTop) files.clear();

    for (const std::string& name : subdirectories) {
        const std::string below = JoinPath(directory, name);
        if (below.empty()) {
            ReportSkipped(directory + '\\' + name, kTooDeep);
            continue;
        }
        if (gate != nullptr && !(*gate)(below)) continue;
        const WalkStep step = Visit(below, pattern, false, visit, detail, gate);
        if (step == WalkStep::kAbort) return WalkStep::kAbort;
        if (step == WalkStep::kStopParent) break;
    }
    if (isTop) return WalkStep::kGoOn;
    if (!subdirectories.empty() && EnterDirectory(directory) != Status::kSuccess) {
        return WalkStep::kGoOn;
    }
    return visit(directory, files);
}

}  // namespace

std::string JoinPath(std::string_view directory, std::string_view name) {
    if (directory.size() + 1 + name.size() > kMaxPathLength) return {};
    std::string path;
    path.reserve(directory.size() + 1 + name.size());
    path += directory;
    path += '\\';
    path += name;
    return path;
}

WalkStep WalkBelow(std::string_view top, std::string_view pattern, const DirectoryVisitor& visit,
                   platform::SearchDetail detail, const DirectoryGate* gate) {
    if (top.size() > kMaxPathLength) return WalkStep::kGoOn;
    return Visit(std::string(top), pattern, true, visit, detail, gate) == WalkStep::kAbort
               ? WalkStep::kAbort
               : WalkStep::kGoOn;
}

}  // namespace kwdll
