#include "briefcase/status_lists.h"

#include <memory>
#include <optional>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "briefcase/directory_primitives.h"
#include "briefcase/inventory.h"
#include "briefcase/newer_side.h"
#include "briefcase/path_text.h"
#include "briefcase/progress_observer.h"
#include "briefcase/status_codes.h"
#include "briefcase/tracked_file.h"
#include "briefcase/tree_walk.h"
#include "contents_pool.h"
#include "directory_listing.h"
#include "new_directories.h"
#include "platform/dos_text.h"
#include "platform/drives.h"
#include "platform/held_directory.h"

namespace kwdll {

namespace {

SideStamp StampOf(const platform::FindEntry& entry) noexcept {
    return {entry.stamp.date, entry.stamp.time, entry.size};
}

std::string Join(const std::string& directory, std::string_view name) {
    return directory + (directory.ends_with('\\') ? "" : "\\") + std::string(name);
}

void ReportSkipped(const std::string& path, platform::DosError dosError) {
    if (ProgressObserver* observer = GetProgressObserver()) {
        observer->OnSkippedDirectory(path.c_str(), dosError);
    }
}

// Time, date and size decide without reading.
bool SameStamps(const platform::FindEntry& copy, const platform::FindEntry& office) noexcept {
    return copy.stamp.time == office.stamp.time && copy.stamp.date == office.stamp.date &&
           copy.size == office.size;
}

// At equal stamps the contents decide, and a file that cannot be read counts
// as different.
bool ContentsDiffer(const std::string& briefcasePath, const std::string& officePath) {
    TrackedFile file;
    file.Open(briefcasePath, "rb");
    const bool differs = file.CompareContents(officePath) != Status::Success;
    file.Close();
    return differs;
}

// The walk of the list builders (tree_walk.h) with every list's handling of a
// briefcase directory at the one visit: each directory below the root after
// its subtree, in search order; only subdirectories whose attribute byte is
// exactly 0x10 are entered, never one reached through a link.
class StatusWalk {
  public:
    StatusWalk(Briefcase& handle, StatusLists& lists) : handle_(handle), lists_(lists) {}

    void Run() {
        Visit(handle_.Root(), {}, true, false);
        FindNewIntermediateDirectories(handle_, covered_, lists_.newDirectories);
    }

  private:
    // missingOff: the missing list's walk would not come here (an office
    // directory that could not be entered ended the handling of a parent).
    // True when this directory's office directory could not be entered and
    // the missing list's walk would handle no later sibling.
    bool Visit(const std::string& directory, platform::PackedDateTime ownStamp, bool isTop,
               bool missingOff) {
        if (EnterDirectory(directory) != Status::Success) {
            if (!isTop) ReportSkipped(directory, platform::DosError::kPathNotFound);
            return false;
        }
        const DirectoryListing listing(directory);
        if (!listing.Read() && listing.Result() != platform::DosError::kFileNotFound) {
            if (!isTop) ReportSkipped(directory, listing.Result());
            return false;
        }
        std::vector<const platform::FindEntry*> subdirectories;
        std::vector<const platform::FindEntry*> files;
        for (const platform::FindEntry& entry : listing.Entries()) {
            if (DirectoryListing::IsHidden(entry)) continue;
            const bool isDirectory = (entry.attributes & platform::kAttrDirectory) != 0;
            if (entry.symbolicLink && isDirectory) continue;
            if (entry.attributes == platform::kAttrDirectory) {
                subdirectories.push_back(&entry);
            } else if (!isDirectory && !isTop) {
                files.push_back(&entry);
            }
        }

        bool laterMissingOff = missingOff;
        for (const platform::FindEntry* subdirectory : subdirectories) {
            const std::string below = JoinPath(directory, subdirectory->name);
            if (below.empty()) {
                ReportSkipped(directory + '\\' + subdirectory->name, platform::DosError::kNone);
                continue;
            }
            if (Visit(below, subdirectory->stamp, false, laterMissingOff)) laterMissingOff = true;
        }
        if (isTop) return false;
        if (!subdirectories.empty() && EnterDirectory(directory) != Status::Success) return false;
        return Handle(directory, ownStamp, listing, files, missingOff);
    }

    // One briefcase directory B with its files; the result as Visit's.
    bool Handle(const std::string& briefcase, platform::PackedDateTime ownStamp,
                const DirectoryListing& listing,
                const std::vector<const platform::FindEntry*>& files, bool missingOff) {
        const std::optional<std::string> office = handle_.OfficePathOf(briefcase);
        const bool entered = office && EnterDirectory(*office) == Status::Success;
        const bool stopsParent = !missingOff && !entered;
        if (files.empty() || !office) return stopsParent;

        const DirectoryListing officeListing(*office);
        if (entered) {
            AddChanged(briefcase, *office, files, officeListing);
            if (!missingOff) AddMissing(*office, files, officeListing);
        }
        Survey(briefcase, ownStamp, *office, listing, files, officeListing);
        return stopsParent;
    }

    void AddChanged(const std::string& briefcase, const std::string& office,
                    const std::vector<const platform::FindEntry*>& files,
                    const DirectoryListing& officeListing) {
        struct Candidate {
            const platform::FindEntry* copy;
            const platform::FindEntry* match;
            bool differs;
            size_t job;  // its comparison, when one is pending
        };
        constexpr size_t kNoJob = static_cast<size_t>(-1);
        std::vector<Candidate> candidates;
        std::vector<ContentsJob> jobs;
        std::unique_ptr<platform::HeldDirectory> heldCopies;
        std::unique_ptr<platform::HeldDirectory> heldOffice;
        bool held = true;
        for (const platform::FindEntry* copy : files) {
            const platform::FindEntry* match = officeListing.PlainFile(copy->name);
            if (match == nullptr) continue;
            const std::string officeFile = JoinPath(office, match->name);
            const std::string briefcaseFile = JoinPath(briefcase, copy->name);
            if (briefcaseFile.empty() || officeFile.empty()) continue;
            if (!SameStamps(*copy, *match)) {
                candidates.push_back({copy, match, true, kNoJob});
                continue;
            }
            // Equal stamps: the contents decide. Files reached through a link
            // are opened by their paths, as the changed list opens them.
            if (held && !heldCopies && !copy->symbolicLink && !match->symbolicLink) {
                heldCopies = platform::HeldDirectory::Open(briefcase);
                heldOffice = platform::HeldDirectory::Open(office);
                held = heldCopies && heldOffice;
            }
            if (!held || copy->symbolicLink || match->symbolicLink) {
                candidates.push_back(
                    {copy, match, ContentsDiffer(briefcaseFile, officeFile), kNoJob});
                continue;
            }
            candidates.push_back({copy, match, false, jobs.size()});
            jobs.push_back(
                {heldCopies.get(), copy->name, heldOffice.get(), match->name, copy->size});
        }
        pool_.Run(jobs);
        char path[kMaxPathLength + 1];
        for (const Candidate& candidate : candidates) {
            const bool differs =
                candidate.job == kNoJob ? candidate.differs : !jobs[candidate.job].same;
            if (!differs || !JoinOfficePath(office, candidate.copy->name, path)) continue;
            lists_.changed.push_back({path, StampOf(*candidate.copy), StampOf(*candidate.match)});
        }
    }

    void AddMissing(const std::string& office, const std::vector<const platform::FindEntry*>& files,
                    const DirectoryListing& officeListing) {
        // Names compare byte for byte.
        std::unordered_set<std::string_view> held;
        held.reserve(files.size());
        for (const platform::FindEntry* file : files) held.insert(file->name);
        char path[kMaxPathLength + 1];
        for (const platform::FindEntry& entry : officeListing.Entries()) {
            if (!DirectoryListing::IsPlainFile(entry) || held.contains(entry.name)) continue;
            if (JoinPath(office, entry.name).empty()) continue;
            if (!JoinOfficePath(office, entry.name, path)) continue;
            lists_.missing.push_back({path, StampOf(entry)});
        }
    }

    // Gone copies, hidden, unnamable and reserved entries and new subdirectories of one briefcase
    // directory whose files have office paths.
    void Survey(const std::string& briefcase, platform::PackedDateTime ownStamp,
                const std::string& office, const DirectoryListing& listing,
                const std::vector<const platform::FindEntry*>& files,
                const DirectoryListing& officeListing) {
        char path[kMaxPathLength + 1];
        bool covered = false;
        for (const platform::FindEntry* copy : files) {
            // A copy whose briefcase path or office path would exceed 255
            // characters is in no list.
            if (JoinPath(briefcase, copy->name).empty() ||
                !JoinOfficePath(office, copy->name, path)) {
                continue;
            }
            covered = true;
            if (officeListing.Read() && officeListing.HoldsFile(copy->name)) continue;
            lists_.gone.push_back({path, StampOf(*copy), true});
        }
        if (!covered) return;
        covered_.push_back(office);
        if (!officeListing.Read()) return;

        for (const platform::FindEntry& entry : listing.Entries()) {
            if (DirectoryListing::IsHidden(entry))
                lists_.hidden.push_back({Join(office, entry.name), StampOf(entry), true});
        }
        for (const platform::FindEntry& entry : officeListing.Entries()) {
            if (DirectoryListing::IsHidden(entry))
                lists_.hidden.push_back({Join(office, entry.name), StampOf(entry), false});
        }
        // A dot name is left out as hidden whatever else it holds, as add-tree
        // leaves it out.
        for (const std::string& name : listing.Unnamable()) {
            if (name.front() != '.') lists_.unnamable.push_back({office, name, true});
        }
        for (const std::string& name : officeListing.Unnamable()) {
            if (name.front() != '.') lists_.unnamable.push_back({office, name, false});
        }
        for (const std::string& name : listing.Reserved())
            lists_.reserved.push_back({office, name, true});
        for (const std::string& name : officeListing.Reserved())
            lists_.reserved.push_back({office, name, false});
        std::unordered_set<std::string> briefcaseDirectories;
        for (const platform::FindEntry& entry : listing.Entries()) {
            if (entry.attributes & platform::kAttrDirectory)
                briefcaseDirectories.insert(platform::AsciiUpper(entry.name));
        }
        AddNewDirectories(office, ownStamp, briefcaseDirectories, officeListing.Entries(),
                          lists_.newDirectories);
    }

    Briefcase& handle_;
    StatusLists& lists_;
    ContentsPool pool_;
    std::vector<std::string> covered_;  // office directories holding copies, in walk order
};

}  // namespace

StatusLists CollectStatusLists(Briefcase& handle) {
    StatusLists lists;
    if (!handle.IsValid()) return lists;
    const std::optional<std::string> held =
        platform::GetCurrentDirectory(platform::GetCurrentDrive());
    StatusWalk(handle, lists).Run();
    if (held) EnterDirectory(*held);
    return lists;
}

}  // namespace kwdll
