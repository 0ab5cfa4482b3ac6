/*
 * Reports office subdirectories that have no briefcase counterpart and are dated later than the
 * briefcase directory, appending each to out. AddNewDirectories does this for one pair of
 * listings; FindNewIntermediateDirectories works out the office ancestors of the covered
 * directories and feeds each one to it.
 */
#include "new_directories.h"

#include <optional>
#include <string_view>

#include "briefcase/newer_side.h"
#include "directory_listing.h"
#include "platform/dos_text.h"

namespace kwdll {

void AddNewDirectories(const std::string& office, platform::PackedDateTime ownStamp,
                       const std::unordered_set<std::string>& briefcaseDirectories,
                       const std::vector<platform::FindEntry>& officeEntries,
                       std::vector<SurveyedEntry>& out) {
    for (const platform::FindEntry& entry : officeEntries) {
        // The attribute must be exactly the directory bit, so hidden, system or read-only folders
        // never count.
        if (entry.attributes != platform::kAttrDirectory) continue;
        // Names are compared after upper-casing, so "Docs" in the office matches "DOCS" in the
        // briefcase.
        if (briefcaseDirectories.contains(platform::AsciiUpper(entry.name))) continue;
        // Only a strictly later office date counts; an equal stamp leaves the directory out.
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
        // Strips one component per pass while the last backslash lies past index 2. For example,
        // "C:\A\B\C" gives "C:\A\B" and then "C:\A", and the drive root is never reached.
        for (size_t slash = office.find_last_of('\\'); slash != std::string::npos && slash > 2;
             slash = office.find_last_of('\\')) {
            office.resize(slash);
            // Covered directories are handled by the walk itself, and seen keeps each ancestor to
            // a single entry, in first-found order.
            if (coveredSet.contains(office) || !seen.insert(office).second) continue;
            intermediates.push_back(office);
        }
    }
    for (const std::string& office : intermediates) {
        // A made-up file name under the office directory finds the matching briefcase directory;
        // an office directory with none is passed over.
        const std::optional<std::string> briefcase = handle.BriefcaseDirectoryOf(office + "\\X");
        if (!briefcase) continue;
        // Names and kinds only: no file's inode is read (directories still
        // carry their dates).
        const DirectoryListing officeListing(office, platform::SearchDetail::kNamesAndKinds);
        if (!officeListing.Read()) continue;
        platform::DirectorySearch self;
        platform::FindEntry own;
        // The briefcase directory's own entry supplies the date that office subdirectories must be
        // newer than.
        if (self.First(*briefcase, platform::kAttrDirectory, own) != platform::DosError::kNone)
            continue;
        const DirectoryListing briefcaseListing(*briefcase, platform::SearchDetail::kNamesAndKinds);
        if (!briefcaseListing.Read()) continue;
        std::unordered_set<std::string> briefcaseDirectories;
        for (const platform::FindEntry& entry : briefcaseListing.Entries()) {
            if (entry.attributes & platform::kAttrDirectory)
                briefcaseDirectories.insert(platform::AsciiUpper(entry.name));
        }
        AddNewDirectories(office, own.stamp, briefcaseDirectories, officeListing.Entries(), out);
    }
}

}  // namespace kwdll
