// The parts of a directory search that ask no system: the snapshot taken by
// First (in posix/ or windows/) is handed out here.
#include "search_rules.h"

#include <algorithm>
#include <utility>

namespace platform {

void detail::SortByName(std::vector<FindEntry>& entries, size_t from) {
    std::sort(entries.begin() + static_cast<std::ptrdiff_t>(from), entries.end(),
              [](const FindEntry& a, const FindEntry& b) { return a.name < b.name; });
}

DosError DirectorySearch::Restart(std::string_view pattern) {
    entries_.clear();
    unnamable_.clear();
    reserved_.clear();
    next_ = 0;
    return pattern.find('\0') != std::string_view::npos ? DosError::kPathNotFound : DosError::kNone;
}

DosError DirectorySearch::Finish(size_t dots, FindEntry& entry) {
    detail::SortByName(entries_, dots);
    std::sort(unnamable_.begin(), unnamable_.end());
    std::sort(reserved_.begin(), reserved_.end());
    return Next(entry);
}

DosError DirectorySearch::Next(FindEntry& entry) {
    if (next_ >= entries_.size()) return DosError::kNoMoreFiles;
    entry = std::move(entries_[next_++]);
    return DosError::kNone;
}

}  // namespace platform
