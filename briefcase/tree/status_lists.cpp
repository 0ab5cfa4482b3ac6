/*
 * Collects a briefcase's status lists by walking its tree below the root, handling each directory
 * after its subtree and pairing it with its office directory. The changed list takes copies whose
 * stamps or contents differ from their office file. Contents of equal-stamp pairs are compared in
 * jobs run together on a ContentsPool. The hidden, unnamable and reserved lists come from both
 * directories' listings. The walk moves the current directory, so each step enters its directory
 * before reading. CollectStatusLists restores the starting directory afterwards, and can hand back
 * every listing it read.
 */
#include "briefcase/tree/status_lists.h"

#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "briefcase/common/directory_primitives.h"
#include "briefcase/common/path_text.h"
#include "briefcase/common/progress_observer.h"
#include "briefcase/common/status_codes.h"
#include "briefcase/common/tracked_file.h"
#include "briefcase/tree/inventory.h"
#include "briefcase/tree/tree_walk.h"
#include "contents_pool.h"
#include "directory_listing.h"
#include "platform/cause.h"
#include "platform/drives.h"
#include "platform/held_directory.h"

namespace kwdll {

namespace {

// Adds a backslash only when the directory lacks one, so "C:\" and "A.TXT" give "C:\A.TXT" and
// "C:\DOC" gives "C:\DOC\A.TXT"; unlike JoinPath it has no length limit and never returns empty.
std::string Join(const std::string& directory, std::string_view name) {
    return directory + (directory.ends_with('\\') ? "" : "\\") + std::string(name);
}

// With no progress observer registered, a skipped directory goes unreported.
void ReportSkipped(const std::string& path, const platform::Cause& cause) {
    if (ProgressObserver* observer = GetProgressObserver()) {
        observer->OnSkippedDirectory(path.c_str(), cause);
    }
}

// Time, date and size decide without reading.
bool SameStamps(const platform::FindEntry& copy, const platform::FindEntry& office) noexcept {
    // Both stamp words and the size must match; any difference puts the pair on the changed list
    // without reading either file.
    return copy.stamp.time == office.stamp.time && copy.stamp.date == office.stamp.date &&
           copy.size == office.size;
}

// At equal stamps the contents decide, and a file that cannot be read counts
// as different.
bool ContentsDiffer(const std::string& briefcasePath, const std::string& officePath) {
    TrackedFile file;
    file.Open(briefcasePath, "rb");
    const bool differs = file.CompareContents(officePath) != Status::kSuccess;
    file.Close();
    return differs;
}

// The walk of the list builders (tree_walk.h) with every list's handling of a
// briefcase directory at the one visit: each directory below the root after
// its subtree, in search order; only subdirectories whose attribute byte is
// exactly 0x10 are entered, never one reached through a link.
class StatusWalk {
  public:
    // A null kept means no listing outlives the walk.
    StatusWalk(Briefcase& handle, StatusLists& lists, FolderListings* kept)
        : handle_(handle), lists_(lists), kept_(kept) {}

    // The root is visited as the top: its own files are never handled, and failures to enter or
    // read it are not reported.
    void Run() { Visit(handle_.Root(), true); }

  private:
    void Visit(const std::string& directory, bool isTop) {
        // Cleared first so that LastCause after a failed change of directory reflects only that
        // change.
        platform::ClearLastCause();
        if (EnterDirectory(directory) != Status::kSuccess) {
            // What the change of directory noted, if anything.
            const platform::Cause noted = platform::LastCause();
            if (!isTop)
                ReportSkipped(
                    directory,
                    noted ? noted : platform::Cause(platform::DosError::kPathNotFound, 0));
            return;
        }
        // Shared so the same listing can stay in kept_ after the walk.
        const std::shared_ptr<const DirectoryListing> read = Read(directory);
        const DirectoryListing& listing = *read;
        // kFileNotFound means nothing matched, so the directory counts as empty; any other failure
        // skips the directory and everything below it.
        if (!listing.Read() && listing.Result() != platform::DosError::kFileNotFound) {
            if (!isTop) ReportSkipped(directory, listing.Failure());
            return;
        }
        std::vector<const platform::FindEntry*> subdirectories;
        std::vector<const platform::FindEntry*> files;
        for (const platform::FindEntry& entry : listing.Entries()) {
            if (DirectoryListing::IsHidden(entry)) continue;
            const bool isDirectory = (entry.attributes & platform::kAttrDirectory) != 0;
            if (entry.symbolicLink && isDirectory) continue;
            // Only an attribute byte of exactly kAttrDirectory is entered. A directory that also
            // carries another bit is neither entered nor taken as a file.
            if (entry.attributes == platform::kAttrDirectory) {
                subdirectories.push_back(&entry);
            } else if (!isDirectory && !isTop) {
                files.push_back(&entry);
            }
        }

        for (const platform::FindEntry* subdirectory : subdirectories) {
            const std::string below = JoinPath(directory, subdirectory->name);
            // JoinPath gives an empty string past kMaxPathLength, so the unjoined path is reported
            // as too long.
            if (below.empty()) {
                ReportSkipped(
                    directory + '\\' + subdirectory->name,
                    {platform::DosError::kPathNotFound, 0, platform::Refusal::kPathTooLong});
                continue;
            }
            Visit(below, false);
        }
        if (isTop) return;
        // Visiting subdirectories moved the current directory, so it is entered again. If that
        // fails, this directory's files are left out without a report.
        if (!subdirectories.empty() && EnterDirectory(directory) != Status::kSuccess) return;
        Handle(directory, listing, files);
    }

    // One briefcase directory with its files.
    void Handle(const std::string& briefcase, const DirectoryListing& listing,
                const std::vector<const platform::FindEntry*>& files) {
        const std::optional<std::string> office = handle_.OfficePathOf(briefcase);
        // A directory with no files, or one without an office path, adds nothing to any list.
        if (files.empty() || !office) return;
        // The office listing is read and kept even when its directory cannot be entered. In that
        // case only Survey runs, and it requires that listing to have been read.
        const bool entered = EnterDirectory(*office) == Status::kSuccess;
        const std::shared_ptr<const DirectoryListing> officeListing = Read(*office);
        if (entered) AddChanged(briefcase, *office, files, *officeListing);
        Survey(briefcase, *office, listing, files, *officeListing);
    }

    // A folder's listing, kept for the plan when it is wanted.
    std::shared_ptr<const DirectoryListing> Read(const std::string& directory) {
        // Kept under the directory's path, sharing the one listing with the walk.
        auto listing = std::make_shared<const DirectoryListing>(directory);
        if (kept_ != nullptr) kept_->Keep(directory, listing);
        return listing;
    }

    void AddChanged(const std::string& briefcase, const std::string& office,
                    const std::vector<const platform::FindEntry*>& files,
                    const DirectoryListing& officeListing) {
        // differs holds the answer when job is kNoJob; otherwise the answer is the negation of
        // jobs[job].same once the pool has run.
        struct Candidate {
            const platform::FindEntry* copy;
            const platform::FindEntry* match;
            bool differs;
            size_t job;  // its comparison, when one is pending
        };
        // The largest size_t, which no job index can reach.
        constexpr size_t kNoJob = static_cast<size_t>(-1);
        std::vector<Candidate> candidates;
        std::vector<ContentsJob> jobs;
        std::unique_ptr<platform::HeldDirectory> heldCopies;
        std::unique_ptr<platform::HeldDirectory> heldOffice;
        // Both directories are opened at most once, at the first equal-stamp pair without links.
        // If either open fails, held turns false and every later pair is compared by path.
        bool held = true;
        for (const platform::FindEntry* copy : files) {
            // Only an office plain file of the same name counts as a match; a copy without one
            // never enters the changed list.
            const platform::FindEntry* match = officeListing.PlainFile(copy->name);
            if (match == nullptr) continue;
            const std::string officeFile = JoinPath(office, match->name);
            const std::string briefcaseFile = JoinPath(briefcase, copy->name);
            // A pair whose either path is too long is skipped entirely.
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
            // The job index is taken before the push, so it equals the job's position in jobs.
            candidates.push_back({copy, match, false, jobs.size()});
            jobs.push_back(
                {heldCopies.get(), copy->name, heldOffice.get(), match->name, copy->size});
        }
        // This must run before the loop below, which reads each job's same flag.
        pool_.Run(jobs);
        char path[kMaxPathLength + 1];
        for (const Candidate& candidate : candidates) {
            const bool differs =
                candidate.job == kNoJob ? candidate.differs : !jobs[candidate.job].same;
            // Entries keep the order of files and record the office path, then the copy's stamp,
            // then the office stamp. A copy whose office path cannot be formed is dropped.
            if (!differs || !JoinOfficePath(office, candidate.copy->name, path)) continue;
            lists_.changed.push_back({path, StampOf(*candidate.copy), StampOf(*candidate.match)});
        }
    }

    // Hidden, unnamable and reserved entries of one briefcase directory whose
    // files have office paths, and of its office directory.
    void Survey(const std::string& briefcase, const std::string& office,
                const DirectoryListing& listing,
                const std::vector<const platform::FindEntry*>& files,
                const DirectoryListing& officeListing) {
        char path[kMaxPathLength + 1];
        // Only where a copy's briefcase path and office path both fit in 255
        // characters.
        bool covered = false;
        // For example, a directory whose every copy has too long a path on either side is not
        // surveyed at all.
        for (const platform::FindEntry* copy : files) {
            if (!JoinPath(briefcase, copy->name).empty() &&
                JoinOfficePath(office, copy->name, path)) {
                covered = true;
                break;
            }
        }
        // Nothing is surveyed unless the office listing was read.
        if (!covered || !officeListing.Read()) return;

        // Entries are recorded under the office path on both sides; true marks an entry from the
        // briefcase listing and false one from the office listing.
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
    }

    // Supplies the root and the mapping from briefcase to office directories.
    Briefcase& handle_;
    StatusLists& lists_;
    FolderListings* kept_;
    // One pool serves every directory of the walk.
    ContentsPool pool_;
};

}  // namespace

// Returns empty lists for an invalid handle. listings is null unless keepListings is set.
StatusLists CollectStatusLists(Briefcase& handle, bool keepListings) {
    StatusLists lists;
    if (!handle.IsValid()) return lists;
    // The walk changes the current directory, so it is saved here and entered again at the end; if
    // it could not be read, it is not restored.
    const std::optional<std::string> held =
        platform::GetCurrentDirectory(platform::GetCurrentDrive());
    std::shared_ptr<FolderListings> kept;
    if (keepListings) kept = std::make_shared<FolderListings>();
    StatusWalk(handle, lists, kept.get()).Run();
    lists.listings = std::move(kept);
    if (held) EnterDirectory(*held);
    return lists;
}

}  // namespace kwdll
