#include "briefcase/sync/sync_plan.h"

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "briefcase/sync/content_hash.h"
#include "briefcase/tree/tree_walk.h"
#include "platform/cause.h"
#include "platform/directory.h"
#include "platform/dos_text.h"
#include "platform/drives.h"
#include "platform/held_directory.h"
#include "platform/stream.h"
#include "sync/hash_pool.h"
#include "tree/directory_listing.h"

namespace kwdll::sync {

namespace {

using HeldKind = platform::HeldEntry::Kind;

bool IsFolder(const platform::FindEntry& entry) {
    return (entry.attributes & platform::kAttrDirectory) != 0;
}

std::optional<platform::FileIdentity> IdentityOfPath(const std::string& dosPath) {
    const std::optional<platform::ResolvedPath> resolved = platform::ResolvePath(dosPath);
    platform::FileIdentity identity;
    if (!resolved || !platform::IdentityOf(*resolved, identity)) return std::nullopt;
    return identity;
}

// The rows below an office folder, split into those of its own files and
// the names of its subfolders that hold more (spelled as the record does).
struct RowsBelow {
    std::vector<const RecordedCopy*> here;
    std::map<std::string, std::string> folders;  // folded name -> a spelling
};

RowsBelow RowsOf(const SyncRecord& record, const std::string& office) {
    RowsBelow rows;
    const size_t skip = office.size() + 1;
    for (const RecordedCopy* row : record.Below(office)) {
        const std::string_view rest = std::string_view(row->officePath).substr(skip);
        const size_t slash = rest.find('\\');
        if (slash == std::string_view::npos) {
            rows.here.push_back(row);
        } else {
            const std::string name(rest.substr(0, slash));
            rows.folders.emplace(platform::AsciiUpper(name), name);
        }
    }
    // A tree taken out whole whose copies all failed has no briefcase folder:
    // the record's folder still leads the walk there.
    for (const std::string& folder : record.FoldersBelow(office)) {
        const std::string_view rest = std::string_view(folder).substr(skip);
        const std::string name(rest.substr(0, rest.find('\\')));
        if (!name.empty()) rows.folders.emplace(platform::AsciiUpper(name), name);
    }
    return rows;
}

// A subfolder as each side spells it; empty where a side has none.
struct FolderPair {
    std::string briefcase;
    std::string office;
    std::string recorded;
};

class Planner {
  public:
    Planner(const SyncRecord& record, const PlanOptions& options, SyncPlan& plan)
        : record_(record), options_(options), plan_(plan) {}

    void Root(const std::string& root) {
        const std::shared_ptr<const DirectoryListing> read = List(root);
        const DirectoryListing& listing = *read;
        if (!listing.Read()) {
            plan_.problems.push_back(
                {root, platform::CauseOf(listing.Result()), "the briefcase cannot be read"});
            return;
        }
        // Two folders for one drive (a letter in both cases) would both write
        // its office files: only then is every office path kept to tell.
        std::array<int, 26> folders{};
        for (const platform::FindEntry& entry : listing.Entries()) {
            if (!IsFolder(entry) || DirectoryListing::IsHidden(entry) || entry.symbolicLink)
                continue;
            const int drive = entry.name.size() == 1 ? platform::DriveIndex(entry.name[0]) : -1;
            if (drive >= 0 && ++folders[static_cast<size_t>(drive)] > 1) sharedDrive_ = true;
        }
        std::set<int> seen;
        for (const platform::FindEntry& entry : listing.Entries()) {
            if (!IsFolder(entry) || DirectoryListing::IsHidden(entry)) continue;
            // Only single drive letters are the layout's; either case names the drive.
            const int drive = entry.name.size() == 1 ? platform::DriveIndex(entry.name[0]) : -1;
            if (drive < 0) continue;
            const std::string briefcase = root + "\\" + entry.name;
            if (entry.symbolicLink) {
                plan_.problems.push_back(
                    {briefcase, platform::Cause(), "a link, not a folder: left alone", false});
                continue;
            }
            seen.insert(drive);
            Drive(briefcase, drive, true);
        }
        // A drive folder gone from the briefcase, whose files the record still holds.
        for (int drive = 0; drive < 26; ++drive) {
            const char letter = static_cast<char>('A' + drive);
            const std::string office(1, letter);
            if (seen.contains(drive) || (record_.Below(office + ":").empty() &&
                                         record_.FoldersBelow(office + ":").empty())) {
                continue;
            }
            Drive(root + "\\" + letter, drive, false);
        }
    }

  private:
    void Drive(const std::string& briefcase, int drive, bool briefcaseExists) {
        // An office drive that is not there now (unmapped, unmounted) says
        // nothing of its files: none is taken for deleted or new.
        const std::string office = std::string(1, static_cast<char>('A' + drive)) + ":";
        const std::shared_ptr<const DirectoryListing> driveRoot =
            List(office + "\\", platform::SearchDetail::kNamesAndKinds);
        if (!driveRoot->Read()) {
            plan_.problems.push_back({office + "\\", platform::CauseOf(driveRoot->Result()),
                                      "the office drive cannot be read"});
            return;
        }
        const size_t first = plan_.items.size();
        Folder(briefcase, office, false, briefcaseExists);
        NoWholeSideDeleted(first);
    }

    // Every file sync knows of on a drive gone from one side is far more often
    // a share not mounted or another stick than work deleted: no such
    // deletion is carried without a person's word (-i).
    void NoWholeSideDeleted(size_t first) {
        size_t known = 0, officeGone = 0, briefcaseGone = 0;
        for (size_t i = first; i < plan_.items.size(); ++i) {
            const PlanItem& item = plan_.items[i];
            if (item.folder || !item.row || item.decision.action == SyncAction::kForget) continue;
            ++known;
            officeGone += item.decision.action == SyncAction::kDeletedInOffice;
            briefcaseGone += item.decision.action == SyncAction::kDeletedInBriefcase;
        }
        if (known < 2 || (officeGone < known && briefcaseGone < known)) return;
        const SyncAction gone =
            officeGone == known ? SyncAction::kDeletedInOffice : SyncAction::kDeletedInBriefcase;
        const char* reason = gone == SyncAction::kDeletedInOffice
                                 ? "every file the briefcase holds from this drive is gone from "
                                   "the office (a drive not mounted?): no deletion is carried "
                                   "without -i"
                                 : "every copy from this drive is gone from the briefcase "
                                   "(another stick?): no deletion is carried without -i";
        std::vector<PlanItem> kept;
        for (size_t i = first; i < plan_.items.size(); ++i) {
            PlanItem& item = plan_.items[i];
            if (item.decision.action == gone) {
                if (item.folder) continue;  // its files say it
                item.decision = {SyncAction::kConflict, reason};
            }
            kept.push_back(std::move(item));
        }
        plan_.items.resize(first);
        for (PlanItem& item : kept) plan_.items.push_back(std::move(item));
    }

    // A briefcase folder and the office folder it mirrors ("C:" for a drive's
    // root folder), either of which may be missing. parentHeld: the folder
    // lies in one the briefcase holds.
    void Folder(const std::string& briefcase, const std::string& office, bool parentHeld,
                bool briefcaseExists) {
        std::vector<const platform::FindEntry*> copies;
        std::vector<std::string> briefcaseFolders;
        std::shared_ptr<const DirectoryListing> listing;
        if (briefcaseExists) {
            listing = List(briefcase);
            if (!listing->Read() && listing->Result() != platform::DosError::kFileNotFound) {
                plan_.problems.push_back(
                    {briefcase, platform::CauseOf(listing->Result()), "cannot be read"});
                return;
            }
            for (const platform::FindEntry& entry : listing->Entries()) {
                if (DirectoryListing::IsHidden(entry)) continue;
                if (entry.symbolicLink) {
                    // Copies and their folders are never links: one that is was
                    // put there by hand, and nothing is read or written through it.
                    plan_.problems.push_back({JoinPath(briefcase, entry.name), platform::Cause(),
                                              "a link, not a copy: left alone", false});
                    continue;
                }
                if (IsFolder(entry)) {
                    briefcaseFolders.push_back(entry.name);
                } else if (!IsFolder(entry)) {
                    copies.push_back(&entry);
                }
            }
            for (const std::string& name : listing->Unnamable()) {
                if (name.front() != '.') plan_.unnamable.emplace_back(briefcase, name);
            }
        }
        const RowsBelow rows = RowsOf(record_, office);
        // A folder only leads to deeper ones when it holds no file and no row,
        // has subfolders and was not taken out as a tree: its office folder (a
        // drive's root, a home) is not looked into for new files.
        const bool held = parentHeld || !copies.empty() || !rows.here.empty() ||
                          (briefcaseExists && briefcaseFolders.empty()) || !briefcaseExists ||
                          record_.HoldsFolder(office);

        std::shared_ptr<const DirectoryListing> officeListing;
        std::vector<std::string> officeFolders;
        bool officeRead = true;
        bool officeExists = false;
        if (held) {
            officeListing = List(office);
            const platform::DosError result = officeListing->Result();
            const bool missing = result == platform::DosError::kPathNotFound ||
                                 result == platform::DosError::kFileNotFound;
            officeExists = officeListing->Read();
            if (!officeExists && !missing) {
                // Unreadable is not deleted: nothing of this folder is judged.
                plan_.problems.push_back(
                    {office, platform::CauseOf(result), "the office folder cannot be read"});
                officeRead = false;
            }
            if (officeRead) {
                for (const std::string& name : officeListing->Unnamable()) {
                    if (name.front() != '.') plan_.unnamable.emplace_back(office, name);
                }
                for (const platform::FindEntry& entry : officeListing->Entries()) {
                    if (IsFolder(entry) && !entry.symbolicLink &&
                        !DirectoryListing::IsHidden(entry)) {
                        officeFolders.push_back(entry.name);
                    }
                }
            }
        }
        if (!officeRead) {
            for (const std::string& name : briefcaseFolders) {
                Subfolder(briefcase, office, {name, name, {}}, held);
            }
            return;
        }
        for (const FolderPair& pair : PairFolders(briefcaseFolders, officeFolders, rows.folders)) {
            Subfolder(briefcase, office, pair, held);
        }
        if (!held) return;
        Pair(briefcase, office, copies, *officeListing, rows.here);
        // A folder deleted on one side, after its files: --delete takes the
        // other side's folder once it is empty.
        const bool recorded = !rows.here.empty() || !rows.folders.empty();
        if (recorded && briefcaseExists && !officeExists) {
            FolderItem(briefcase, office, SyncAction::kDeletedInOffice);
        } else if (recorded && !briefcaseExists && officeExists) {
            FolderItem(briefcase, office, SyncAction::kDeletedInBriefcase);
        }
    }

    // Pairs subfolders by the one case rule, by name.
    static std::vector<FolderPair> PairFolders(const std::vector<std::string>& briefcase,
                                               const std::vector<std::string>& office,
                                               const std::map<std::string, std::string>& rows) {
        std::map<std::string, FolderPair> pairs;
        for (const std::string& name : briefcase)
            pairs[platform::AsciiUpper(name)].briefcase = name;
        for (const std::string& name : office) {
            FolderPair& pair = pairs[platform::AsciiUpper(name)];
            if (pair.office.empty() || name == pair.briefcase) pair.office = name;
        }
        for (const auto& [folded, name] : rows) pairs[folded].recorded = name;
        std::vector<FolderPair> ordered;
        for (auto& [folded, pair] : pairs) ordered.push_back(std::move(pair));
        return ordered;
    }

    void Subfolder(const std::string& briefcase, const std::string& office, const FolderPair& pair,
                   bool held) {
        const std::string& name = !pair.briefcase.empty() ? pair.briefcase
                                  : !pair.office.empty()  ? pair.office
                                                          : pair.recorded;
        const std::string below = JoinPath(briefcase, name);
        const std::string officeBelow = JoinPath(office, pair.office.empty() ? name : pair.office);
        if (below.empty() || officeBelow.empty()) {
            plan_.problems.push_back({briefcase + "\\" + name, platform::Cause(),
                                      "the path would exceed 255 characters"});
            return;
        }
        const bool recorded = !pair.recorded.empty();
        if (held && !recorded && pair.office.empty()) {
            // Made on the road: the office folder is made first.
            FolderItem(below, officeBelow, SyncAction::kCreate);
        } else if (held && !recorded && pair.briefcase.empty()) {
            // An empty office folder holds nothing to lose or carry (add-tree
            // makes no copy of one): it is not called new for ever.
            if (HoldsNothing(*List(officeBelow, platform::SearchDetail::kNamesAndKinds))) return;
            FolderItem(below, officeBelow, SyncAction::kNew);
            if (!options_.descendNewFolders) return;
        }
        // Either side may be missing (a folder deleted there, or gone from
        // both, whose rows remain); the folder's own walk tells.
        Folder(below, officeBelow, held, !pair.briefcase.empty());
    }

    static bool HoldsNothing(const DirectoryListing& listing) {
        if (!listing.Read()) return false;
        for (const platform::FindEntry& entry : listing.Entries()) {
            if (!DirectoryListing::IsHidden(entry)) return false;
        }
        return listing.Unnamable().empty() && listing.Reserved().empty();
    }

    void FolderItem(const std::string& briefcase, const std::string& office, SyncAction action) {
        PlanItem item;
        item.folder = true;
        item.briefcasePath = briefcase;
        item.officePath = office;
        item.returnPath = office;
        switch (action) {
            case SyncAction::kCreate:
                item.decision = {action, "a folder made in the briefcase"};
                break;
            case SyncAction::kNew:
                item.decision = {action, "a new office folder; --add-new adds it with its files"};
                break;
            case SyncAction::kDeletedInOffice:
                item.decision = {action, "the office folder was deleted"};
                break;
            default:
                item.decision = {action, "the briefcase folder was deleted"};
                break;
        }
        plan_.items.push_back(std::move(item));
    }

    void Pair(const std::string& briefcase, const std::string& office,
              const std::vector<const platform::FindEntry*>& copies,
              const DirectoryListing& officeListing,
              const std::vector<const RecordedCopy*>& rowsHere) {
        std::vector<const platform::FindEntry*> originals;
        for (const platform::FindEntry& entry : officeListing.Entries()) {
            if (DirectoryListing::IsPlainFile(entry)) originals.push_back(&entry);
        }
        // The exact name first; a case variant only when no exact name exists.
        std::unordered_map<std::string_view, size_t> exact;
        for (size_t i = 0; i < originals.size(); ++i) exact.emplace(originals[i]->name, i);
        std::vector<bool> paired(originals.size(), false);
        std::vector<std::optional<size_t>> matchOf(copies.size());
        bool allExact = true;
        for (size_t c = 0; c < copies.size(); ++c) {
            if (const auto found = exact.find(copies[c]->name); found != exact.end()) {
                matchOf[c] = found->second;
                paired[found->second] = true;
            } else {
                allExact = false;
            }
        }
        // Case variants are looked for only when some copy has no exact name
        // (most folders: none), so the folded names are made only then.
        if (!allExact) {
            std::multimap<std::string, size_t> folded;
            for (size_t i = 0; i < originals.size(); ++i) {
                folded.emplace(platform::AsciiUpper(originals[i]->name), i);
            }
            std::set<std::string_view> copyNames;
            for (const platform::FindEntry* copy : copies) copyNames.insert(copy->name);
            for (size_t c = 0; c < copies.size(); ++c) {
                if (matchOf[c]) continue;
                const auto [first, last] =
                    folded.equal_range(platform::AsciiUpper(copies[c]->name));
                for (auto it = first; it != last; ++it) {
                    // An office file whose exact name has a copy of its own is that copy's.
                    if (paired[it->second] || copyNames.contains(originals[it->second]->name)) {
                        continue;
                    }
                    matchOf[c] = it->second;
                    paired[it->second] = true;
                    break;
                }
            }
        }

        // By office name, the first of a name kept: the output is sorted. The
        // names are sorted, not the items: a large folder's items are then
        // made once, in place.
        constexpr size_t kNone = static_cast<size_t>(-1);
        struct Named {
            std::string_view name;
            size_t copy;      // kNone: an office file only
            size_t original;  // kNone: a copy only
        };
        std::vector<Named> named;
        named.reserve(copies.size() + originals.size());
        for (size_t c = 0; c < copies.size(); ++c) {
            const size_t o = matchOf[c] ? *matchOf[c] : kNone;
            named.push_back({o != kNone ? originals[o]->name : copies[c]->name, c, o});
        }
        for (size_t i = 0; i < originals.size(); ++i) {
            if (!paired[i]) named.push_back({originals[i]->name, kNone, i});
        }
        std::stable_sort(named.begin(), named.end(),
                         [](const Named& a, const Named& b) { return a.name < b.name; });
        // Made in the plan's list itself: a large folder's items are moved
        // into fresh memory no second time.
        const size_t first = plan_.items.size();
        if (plan_.items.capacity() < first + named.size()) {
            plan_.items.reserve(std::max(first + named.size(), 2 * plan_.items.capacity()));
        }
        std::optional<std::string_view> last;
        for (const Named& entry : named) {
            if (last == entry.name) continue;
            PlanItem item;
            item.briefcasePath =
                JoinPath(briefcase, entry.copy != kNone ? std::string_view(copies[entry.copy]->name)
                                                        : entry.name);
            item.officePath = JoinPath(office, entry.name);
            if (item.briefcasePath.empty() || item.officePath.empty()) continue;
            last = entry.name;
            item.returnPath = item.officePath;
            if (entry.copy != kNone) {
                item.briefcase = SideState{StampOf(*copies[entry.copy]), std::nullopt};
            }
            if (entry.original != kNone) {
                item.office = SideState{StampOf(*originals[entry.original]), std::nullopt};
            }
            plan_.items.push_back(std::move(item));
        }
        const auto judged = [this, first] { return std::span(plan_.items).subspan(first); };
        const std::map<size_t, std::string> fileOf = LinkTargets(office, originals, judged());
        if (options_.checksum) ReadEveryHash(briefcase, office, judged());
        std::unordered_set<const RecordedCopy*> rowsUsed;
        for (PlanItem& item : judged()) {
            if (const RecordedCopy* row = Judge(item)) rowsUsed.insert(row);
        }
        // Rows of files gone from both sides.
        for (const RecordedCopy* row : rowsHere) {
            if (rowsUsed.contains(row)) continue;
            PlanItem item;
            item.officePath = row->officePath;
            item.briefcasePath = JoinPath(briefcase, row->officePath.substr(office.size() + 1));
            item.row = *row;
            item.decision = Decide(&*item.row, std::nullopt, std::nullopt);
            plan_.items.push_back(std::move(item));
        }
        OneReturnIntoEachFile(judged(), fileOf);
    }

    // An office file that is a link to another file of its folder is that
    // file under a second name: a return goes to the file itself (a rename
    // over the link would cut it; a link leading out of the folder gets no
    // return). Gives, by item, the file of every such pair, both names.
    static std::map<size_t, std::string> LinkTargets(
        const std::string& office, const std::vector<const platform::FindEntry*>& originals,
        std::span<PlanItem> items) {
        std::map<size_t, std::string> fileOf;
        std::map<std::string, std::string> targetOf;  // link's folded office path -> file's
        for (const platform::FindEntry* link : originals) {
            if (!link->symbolicLink) continue;
            const std::string linkPath = JoinPath(office, link->name);
            const std::optional<platform::FileIdentity> id = IdentityOfPath(linkPath);
            std::string target;
            for (const platform::FindEntry* file : originals) {
                if (file->symbolicLink || file->size != link->size) continue;
                const std::string filePath = JoinPath(office, file->name);
                if (id && IdentityOfPath(filePath) == id) {
                    target = filePath;
                    break;
                }
            }
            targetOf[platform::AsciiUpper(linkPath)] = target;
        }
        if (targetOf.empty()) return fileOf;
        std::set<std::string> targets;
        for (const auto& [link, target] : targetOf) {
            if (!target.empty()) targets.insert(platform::AsciiUpper(target));
        }
        for (size_t i = 0; i < items.size(); ++i) {
            const std::string folded = platform::AsciiUpper(items[i].officePath);
            if (const auto found = targetOf.find(folded); found != targetOf.end()) {
                items[i].returnPath = found->second;
                if (!found->second.empty()) fileOf[i] = found->second;
            } else if (targets.contains(folded)) {
                fileOf[i] = items[i].officePath;
            }
        }
        return fileOf;
    }

    // Two returns into one file under two names would keep only the last.
    static void OneReturnIntoEachFile(std::span<PlanItem> items,
                                      const std::map<size_t, std::string>& fileOf) {
        std::map<std::string, std::vector<size_t>> returns;
        for (const auto& [i, file] : fileOf) {
            if (items[i].decision.action == SyncAction::kReturn) {
                returns[platform::AsciiUpper(file)].push_back(i);
            }
        }
        for (const auto& [file, indexes] : returns) {
            if (indexes.size() < 2) continue;
            for (size_t i : indexes) {
                items[i].decision = {SyncAction::kConflict,
                                     "one office file under two names (a link), and both "
                                     "copies were edited"};
            }
        }
    }

    // A checksum run: the hashes of both sides of every file whose bytes
    // could be the recorded ones or the other side's, read through the two
    // folders held open by a few
    // threads. A file the held read refuses (a link) is read by its path
    // afterwards, as the decision would read it.
    void ReadEveryHash(const std::string& briefcase, const std::string& office,
                       std::span<PlanItem> items) {
        struct Side {
            std::optional<SideState>* state;
            const std::string* path;
            bool inOffice;
        };
        std::vector<Side> sides;
        std::vector<HashJob> jobs;
        bool anyOffice = false, anyCopy = false;
        for (PlanItem& item : items) {
            const RecordedCopy* row = record_.Find(item.officePath);
            const bool sameSize = item.office && item.briefcase &&
                                  item.office->stamp.size == item.briefcase->stamp.size;
            // A side whose size is neither the recorded one nor the other
            // side's holds neither's bytes: nothing to read.
            const auto add = [&](std::optional<SideState>& state, const std::string& path,
                                 bool inOffice, const FileStamp* recorded) {
                if (!state) return;
                if (!sameSize && (recorded == nullptr || recorded->size != state->stamp.size))
                    return;
                sides.push_back({&state, &path, inOffice});
                HashJob job;
                job.name = std::string_view(path).substr(path.rfind('\\') + 1);
                job.size = state->stamp.size;
                jobs.push_back(job);
                (inOffice ? anyOffice : anyCopy) = true;
            };
            add(item.office, item.officePath, true, row ? &row->office : nullptr);
            add(item.briefcase, item.briefcasePath, false, row ? &row->briefcase : nullptr);
        }
        if (jobs.empty()) return;
        std::unique_ptr<platform::HeldDirectory> heldOffice, heldCopies;
        if (anyOffice) heldOffice = platform::HeldDirectory::Open(office);
        if (anyCopy) heldCopies = platform::HeldDirectory::Open(briefcase);
        for (size_t i = 0; i < jobs.size(); ++i) {
            jobs[i].folder = sides[i].inOffice ? heldOffice.get() : heldCopies.get();
        }
        hashes_.Run(jobs);
        for (size_t i = 0; i < jobs.size(); ++i) {
            std::optional<uint64_t> hash = jobs[i].hash;
            // Where a folder could not be held, or the name is a link, the
            // file is read by its path, as the decision reads it.
            if (!hash && (jobs[i].folder == nullptr || jobs[i].kind == HeldKind::kLink)) {
                hash = ContentHash(*sides[i].path);
            }
            if (!hash) {
                plan_.problems.push_back({*sides[i].path, platform::Cause(),
                                          "cannot be read to compare its contents: judged by "
                                          "its date and size"});
            }
            (*sides[i].state)->hash = hash;
        }
    }

    // Gives the record's row it found, if any.
    const RecordedCopy* Judge(PlanItem& item) {
        const RecordedCopy* row = record_.Find(item.officePath);
        if (row != nullptr) item.row = *row;
        item.decision = JudgeSides(item.row ? &*item.row : nullptr, item.officePath, item.office,
                                   item.briefcasePath, item.briefcase);
        if (item.decision.action == SyncAction::kReturn && item.returnPath.empty()) {
            item.decision = {SyncAction::kConflict,
                             "the office file is a link to a file outside its folder: "
                             "return it by hand"};
        }
        // Two briefcase folders for one drive (a letter in both cases) would
        // both write one office file.
        if (sharedDrive_ && !seenOffice_.insert(platform::AsciiUpper(item.officePath)).second &&
            item.decision.action != SyncAction::kUnchanged) {
            item.decision = {SyncAction::kConflict,
                             "the briefcase holds another copy of this office file "
                             "(a drive folder in another case)"};
        }
        return row;
    }

    // A folder as a walk of this run read it, or as it is read now.
    std::shared_ptr<const DirectoryListing> List(
        const std::string& folder, platform::SearchDetail detail = platform::SearchDetail::kFull) {
        if (options_.listings) return options_.listings->Of(folder, detail);
        return std::make_shared<const DirectoryListing>(folder, detail);
    }

    const SyncRecord& record_;
    const PlanOptions& options_;
    SyncPlan& plan_;
    bool sharedDrive_ = false;
    std::set<std::string> seenOffice_;
    HashPool hashes_;
};

}  // namespace

Decision JudgeSides(const RecordedCopy* row, const std::string& officePath,
                    std::optional<SideState>& office, const std::string& briefcasePath,
                    std::optional<SideState>& briefcase) {
    std::optional<FileStamp> officeStamp;
    std::optional<FileStamp> briefcaseStamp;
    if (office) officeStamp = office->stamp;
    if (briefcase) briefcaseStamp = briefcase->stamp;
    // A side that cannot be read has no hash: the decision then cannot take
    // it for unchanged.
    const HashNeeds needs = HashesNeeded(row, officeStamp, briefcaseStamp);
    if (needs.office && !office->hash) office->hash = ContentHash(officePath);
    if (needs.briefcase && !briefcase->hash) briefcase->hash = ContentHash(briefcasePath);
    return Decide(row, office, briefcase);
}

namespace {

std::string_view FolderOf(std::string_view path) {
    return path.substr(0, path.rfind('\\'));
}

// Pairs each copy made in the briefcase with a copy deleted there, in the same
// folder, whose recorded stamp and bytes it holds: a rename on the road.
void FindRenames(SyncPlan& plan) {
    std::multimap<std::pair<std::string, uint64_t>, size_t> deleted;  // folder, size -> item
    for (size_t i = 0; i < plan.items.size(); ++i) {
        const PlanItem& item = plan.items[i];
        if (item.folder || item.decision.action != SyncAction::kDeletedInBriefcase || !item.row) {
            continue;
        }
        deleted.emplace(
            std::make_pair(std::string(FolderOf(item.officePath)), item.row->briefcase.size), i);
    }
    if (deleted.empty()) return;
    for (size_t i = 0; i < plan.items.size(); ++i) {
        PlanItem& item = plan.items[i];
        if (item.folder || item.decision.action != SyncAction::kCreate || !item.briefcase) continue;
        const auto [first, last] = deleted.equal_range(
            {std::string(FolderOf(item.officePath)), item.briefcase->stamp.size});
        for (auto it = first; it != last; ++it) {
            PlanItem& old = plan.items[it->second];
            // A rename keeps the date: a copy dated otherwise (saved anew, or
            // moved by a driver that dates it) is created, so both sides agree.
            if (old.renamePartner || item.briefcase->stamp != old.row->briefcase) continue;
            if (!item.briefcase->hash) item.briefcase->hash = ContentHash(item.briefcasePath);
            if (item.briefcase->hash != old.row->hash) continue;
            item.renamePartner = it->second;
            old.renamePartner = i;
            break;
        }
    }
}

}  // namespace

SyncPlan PlanSync(const std::string& dosRoot, const SyncRecord& record,
                  const PlanOptions& options) {
    SyncPlan plan;
    // Room for about one item a file at once: growing a list of large items
    // step by step moved each several times into memory touched afresh.
    if (options.listings) plan.items.reserve(options.listings->Entries() / 2 + 16);
    Planner(record, options, plan).Root(dosRoot);
    FindRenames(plan);
    return plan;
}

}  // namespace kwdll::sync
