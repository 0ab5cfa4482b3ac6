#include "briefcase_survey.h"

#include <optional>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "briefcase/briefcase_handle.h"
#include "briefcase/host_lists.h"
#include "briefcase/newer_side.h"
#include "platform/directory.h"
#include "platform/dos_text.h"

namespace briefcase_cli {

namespace {

constexpr uint8_t kEverything =
    platform::kAttrDirectory | platform::kAttrHidden | platform::kAttrSystem;

bool IsHidden(const platform::FindEntry& entry) {
    return (entry.attributes & (platform::kAttrHidden | platform::kAttrSystem)) != 0;
}

bool IsSubdirectory(const platform::FindEntry& entry) {
    return entry.attributes == platform::kAttrDirectory;
}

bool Later(const platform::PackedDateTime& a, const platform::PackedDateTime& b) {
    return kwdll::CompareStamps(a, b) == kwdll::NewerSide::First;
}

// Every entry of a directory but "." and ".."; nullopt when it cannot be
// listed. Names and kinds only: no file's stamp or size is used, so no file's
// inode is read (directories still carry their dates).
std::optional<std::vector<platform::FindEntry>> List(const std::string& directory) {
    std::vector<platform::FindEntry> entries;
    platform::DirectorySearch search;
    platform::FindEntry entry;
    const std::string pattern = directory + (directory.ends_with('\\') ? "*.*" : "\\*.*");
    uint16_t result =
        search.First(pattern, kEverything, entry, platform::SearchDetail::kNamesAndKinds);
    if (result != 0 && result != 18) return std::nullopt;
    for (; result == 0; result = search.Next(entry)) {
        if (entry.name != "." && entry.name != "..") entries.push_back(entry);
    }
    return entries;
}

std::string Join(const std::string& directory, std::string_view name) {
    return directory + (directory.ends_with('\\') ? "" : "\\") + std::string(name);
}

// One office directory with the copies the briefcase holds from it.
struct Covered {
    std::string office;
    std::string briefcase;
    std::vector<std::string> copies;  // office paths
};

// A copy whose office file is gone, with its stamp and size: read for these
// few only, so the inventory need not read every copy's.
SurveyEntry GoneCopy(const std::string& briefcaseDirectory, const std::string& officePath,
                     std::string_view name) {
    SurveyEntry gone{officePath, {}, 0, true};
    platform::DirectorySearch search;
    platform::FindEntry entry;
    for (uint16_t result = search.First(Join(briefcaseDirectory, name), 0, entry); result == 0;
         result = search.Next(entry)) {
        if (entry.name != name) continue;  // a name holding '*' or '?' matches others too
        gone.stamp = entry.stamp;
        gone.size = entry.size;
        break;
    }
    return gone;
}

// Office subdirectories with no briefcase counterpart, made after the
// briefcase directory last changed (its date moves whenever a copy is made in
// it). The office listing is given.
// The briefcase listing too, when the caller has it already.
void FindNewDirectories(const std::string& officeDirectory, const std::string& briefcaseDirectory,
                        const std::vector<platform::FindEntry>& office,
                        std::optional<std::vector<platform::FindEntry>> briefcase, Survey& survey) {
    platform::DirectorySearch self;
    platform::FindEntry own;
    if (self.First(briefcaseDirectory, platform::kAttrDirectory, own) != 0) return;
    if (!briefcase) briefcase = List(briefcaseDirectory);
    if (!briefcase) return;
    std::unordered_set<std::string> briefcaseDirectories;
    for (const platform::FindEntry& entry : *briefcase) {
        if (entry.attributes & platform::kAttrDirectory) {
            briefcaseDirectories.insert(platform::AsciiUpper(entry.name));
        }
    }
    for (const platform::FindEntry& entry : office) {
        if (IsSubdirectory(entry) &&
            !briefcaseDirectories.contains(platform::AsciiUpper(entry.name)) &&
            Later(entry.stamp, own.stamp)) {
            survey.newDirectories.push_back(
                {Join(officeDirectory, entry.name), entry.stamp, 0, false});
        }
    }
}

void SurveyDirectory(const Covered& covered, Survey& survey) {
    const std::optional<std::vector<platform::FindEntry>> office = List(covered.office);
    std::unordered_set<std::string> exact;
    std::unordered_set<std::string> folded;
    if (office) {
        for (const platform::FindEntry& entry : *office) {
            if (entry.attributes & platform::kAttrDirectory) continue;
            exact.insert(entry.name);
            folded.insert(platform::AsciiUpper(entry.name));
        }
    }
    for (const std::string& copy : covered.copies) {
        const std::string_view name = std::string_view(copy).substr(copy.find_last_of('\\') + 1);
        if (!exact.contains(std::string(name)) &&
            !folded.contains(platform::AsciiUpper(std::string(name)))) {
            survey.gone.push_back(GoneCopy(covered.briefcase, copy, name));
        }
    }
    if (!office) return;

    std::optional<std::vector<platform::FindEntry>> briefcase = List(covered.briefcase);
    if (briefcase) {
        for (const platform::FindEntry& entry : *briefcase) {
            if (IsHidden(entry)) {
                survey.hidden.push_back(
                    {Join(covered.office, entry.name), entry.stamp, entry.size, true});
            }
        }
    }
    for (const platform::FindEntry& entry : *office) {
        if (IsHidden(entry)) {
            survey.hidden.push_back(
                {Join(covered.office, entry.name), entry.stamp, entry.size, false});
        }
    }
    FindNewDirectories(covered.office, covered.briefcase, *office, std::move(briefcase), survey);
}

// Office directories between a drive's root and the covered ones (the
// folder given to add-tree, say): their copies are all deeper, but a new
// subdirectory there is new in the tree all the same.
std::vector<std::string> Intermediates(const std::vector<Covered>& directories) {
    std::unordered_set<std::string> covered;
    for (const Covered& directory : directories) covered.insert(directory.office);
    std::vector<std::string> found;
    std::unordered_set<std::string> seen;
    for (const Covered& directory : directories) {
        std::string office = directory.office;
        for (size_t slash = office.find_last_of('\\'); slash != std::string::npos && slash > 2;
             slash = office.find_last_of('\\')) {
            office.resize(slash);
            if (covered.contains(office) || !seen.insert(office).second) continue;
            found.push_back(office);
        }
    }
    return found;
}

}  // namespace

Survey SurveyBriefcase(kwdll::Briefcase& handle) {
    std::vector<Covered> directories;
    // Paths only: the stamps of the few gone copies are read when found.
    for (const kwdll::InventoryEntry& entry : kwdll::InventoryPaths(handle)) {
        const std::string path = entry.path;
        const size_t slash = path.find_last_of('\\');
        if (slash == std::string::npos) continue;
        // "C:\NAME.TXT" lies in "C:\", the drive's root.
        const std::string office = path.substr(0, slash == 2 ? 3 : slash);
        if (directories.empty() || directories.back().office != office) {
            const std::optional<std::string> briefcase = handle.BriefcaseDirectoryOf(path);
            if (!briefcase) continue;
            directories.push_back({office, *briefcase, {}});
        }
        directories.back().copies.push_back(path);
    }

    Survey survey;
    for (const Covered& covered : directories) SurveyDirectory(covered, survey);
    for (const std::string& office : Intermediates(directories)) {
        const std::optional<std::string> briefcase = handle.BriefcaseDirectoryOf(office + "\\X");
        const std::optional<std::vector<platform::FindEntry>> listing = List(office);
        if (briefcase && listing) {
            FindNewDirectories(office, *briefcase, *listing, std::nullopt, survey);
        }
    }
    return survey;
}

}  // namespace briefcase_cli
