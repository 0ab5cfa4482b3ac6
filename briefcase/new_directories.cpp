#include "new_directories.h"

#include <optional>
#include <string_view>

#include "briefcase/newer_side.h"
#include "platform/dos_text.h"

namespace kwdll {

namespace {

constexpr uint8_t kEverything =
    platform::kAttrDirectory | platform::kAttrHidden | platform::kAttrSystem;

// Every entry of a directory but "." and ".."; nullopt when it cannot be
// listed. Names and kinds only: no file's inode is read (directories still
// carry their dates).
std::optional<std::vector<platform::FindEntry>> ListNames(const std::string& directory) {
    std::vector<platform::FindEntry> entries;
    platform::DirectorySearch search;
    platform::FindEntry entry;
    const std::string pattern = directory + (directory.ends_with('\\') ? "*.*" : "\\*.*");
    platform::DosError result =
        search.First(pattern, kEverything, entry, platform::SearchDetail::kNamesAndKinds);
    if (result != platform::DosError::kNone && result != platform::DosError::kNoMoreFiles)
        return std::nullopt;
    for (; result == platform::DosError::kNone; result = search.Next(entry)) {
        if (entry.name != "." && entry.name != "..") entries.push_back(std::move(entry));
    }
    return entries;
}

}  // namespace

void AddNewDirectories(const std::string& office, platform::PackedDateTime ownStamp,
                       const std::unordered_set<std::string>& briefcaseDirectories,
                       const std::vector<platform::FindEntry>& officeEntries,
                       std::vector<SurveyedEntry>& out) {
    for (const platform::FindEntry& entry : officeEntries) {
        if (entry.attributes != platform::kAttrDirectory) continue;
        if (briefcaseDirectories.contains(platform::AsciiUpper(entry.name))) continue;
        if (CompareStamps(entry.stamp, ownStamp) != NewerSide::First) continue;
        out.push_back({office + (office.ends_with('\\') ? "" : "\\") + entry.name,
                       {entry.stamp.date, entry.stamp.time, 0},
                       false});
    }
}

void FindNewIntermediateDirectories(const Briefcase& handle,
                                    const std::vector<std::string>& covered,
                                    std::vector<SurveyedEntry>& out) {
    const std::unordered_set<std::string> coveredSet(covered.begin(), covered.end());
    std::unordered_set<std::string> seen;
    std::vector<std::string> intermediates;
    for (const std::string& directory : covered) {
        std::string office = directory;
        for (size_t slash = office.find_last_of('\\'); slash != std::string::npos && slash > 2;
             slash = office.find_last_of('\\')) {
            office.resize(slash);
            if (coveredSet.contains(office) || !seen.insert(office).second) continue;
            intermediates.push_back(office);
        }
    }
    for (const std::string& office : intermediates) {
        const std::optional<std::string> briefcase = handle.BriefcaseDirectoryOf(office + "\\X");
        if (!briefcase) continue;
        const std::optional<std::vector<platform::FindEntry>> officeEntries = ListNames(office);
        if (!officeEntries) continue;
        platform::DirectorySearch self;
        platform::FindEntry own;
        if (self.First(*briefcase, platform::kAttrDirectory, own) != platform::DosError::kNone)
            continue;
        const std::optional<std::vector<platform::FindEntry>> briefcaseEntries =
            ListNames(*briefcase);
        if (!briefcaseEntries) continue;
        std::unordered_set<std::string> briefcaseDirectories;
        for (const platform::FindEntry& entry : *briefcaseEntries) {
            if (entry.attributes & platform::kAttrDirectory)
                briefcaseDirectories.insert(platform::AsciiUpper(entry.name));
        }
        AddNewDirectories(office, own.stamp, briefcaseDirectories, *officeEntries, out);
    }
}

}  // namespace kwdll
