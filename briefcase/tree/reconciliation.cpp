#include "briefcase/tree/reconciliation.h"

#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "briefcase/common/directory_primitives.h"
#include "briefcase/common/status_codes.h"
#include "briefcase/common/tracked_file.h"
#include "briefcase/tree/entry_allocator.h"
#include "briefcase/tree/tree_walk.h"
#include "platform/dos_text.h"
#include "platform/drives.h"

namespace kwdll {

namespace {

constexpr uint8_t kNormalFileFilter = 0;

// A file's name with its stamp, from a directory entry or a record.
struct NamedStamp {
    std::string_view name;
    FileStamp stamp;
};

NamedStamp NamedStampOf(const platform::FindEntry& file) noexcept {
    return {file.name, StampOf(file)};
}

// A temporary list of bare names with their stamps (missing-files walk). Owns
// its records; a name too long for a record is left out.
class NameList {
  public:
    NameList() = default;
    NameList(const NameList&) = delete;
    NameList& operator=(const NameList&) = delete;
    ~NameList() { FreeEntryList(head_); }

    // False when a record could not be allocated.
    bool Add(const platform::FindEntry& file) {
        if (file.name.size() > kMaxPathLength) return true;
        InventoryEntry* entry = NewInventoryEntry(file.name);
        if (entry == nullptr) return false;
        entry->stamp = StampOf(file);
        if (head_ == nullptr) {
            head_ = entry;
        } else {
            tail_->next = entry;
        }
        tail_ = entry;
        return true;
    }

    const InventoryEntry* Head() const noexcept { return head_; }
    bool Empty() const noexcept { return head_ == nullptr; }

  private:
    InventoryEntry* head_ = nullptr;
    InventoryEntry* tail_ = nullptr;
};

// The same wrapper for both lists: hold the current directory, reset the
// handle's list, walk the root, make the held directory current again.
InventoryEntry* RunListWalk(Briefcase& handle, Status (*collect)(Briefcase&, std::string_view)) {
    const std::optional<std::string> held =
        platform::GetCurrentDirectory(platform::GetCurrentDrive());
    handle.inventoryHead = nullptr;
    handle.inventoryTail = nullptr;
    const Status status = handle.IsValid() ? collect(handle, handle.Root()) : kWalkDone;
    if (held) EnterDirectory(*held);
    return status == Status::kListAllocationFailed ? nullptr : handle.inventoryHead;
}

// Appends a result record, or frees the result list and says so.
bool AppendResult(Briefcase& handle, std::string_view officeDirectory, const NamedStamp& file,
                  bool& outOfMemory) {
    char path[kMaxPathLength + 1];
    if (!JoinOfficePath(officeDirectory, file.name, path)) return true;
    InventoryEntry* entry = NewInventoryEntry(path);
    if (entry == nullptr) {
        FreeEntryList(handle.inventoryHead);
        outOfMemory = true;
        return false;
    }
    entry->stamp = file.stamp;
    AppendEntry(handle, entry);
    return true;
}

// True when the briefcase copy differs from the office file: time, date and
// size decide without reading; at equal stamps the contents decide, and a
// file that cannot be read counts as different.
bool Differs(const std::string& briefcasePath, const platform::FindEntry& copy,
             const std::string& officePath, const platform::FindEntry& office) {
    if (copy.stamp.time != office.stamp.time) return true;
    if (copy.stamp.date != office.stamp.date) return true;
    if (copy.size != office.size) return true;
    TrackedFile file;
    file.Open(briefcasePath, "rb");
    const bool differs = file.CompareContents(officePath) != Status::kSuccess;
    file.Close();
    return differs;
}

// The entry of the plain file named exactly name in directory, in full.
bool ReadStamp(const std::string& directory, std::string_view name, platform::FindEntry& file) {
    const std::string path = JoinPath(directory, name);
    if (path.empty()) return false;
    platform::DirectorySearch search;
    for (platform::DosError result = search.First(path, kNormalFileFilter, file);
         result == platform::DosError::kNone; result = search.Next(file)) {
        if (file.name == name) return true;  // a name holding '*' or '?' matches others too
    }
    return false;
}

// The files of an office directory, read once, looked up by name as a
// normal-file search for that name would find them: the entry of exactly that
// name when there is one (and then only if it is a plain file), else the first
// plain file, in search order, whose name matches ignoring case.
class OfficeDirectoryIndex {
  public:
    explicit OfficeDirectoryIndex(const std::string& directory) {
        constexpr uint8_t kEverything =
            platform::kAttrHidden | platform::kAttrSystem | platform::kAttrDirectory;
        platform::DirectorySearch search;
        platform::FindEntry entry;
        for (platform::DosError result =
                 search.First(JoinPath(directory, "*.*"), kEverything, entry);
             result == platform::DosError::kNone; result = search.Next(entry)) {
            if (entry.name == "." || entry.name == "..") continue;
            entries_.push_back(std::move(entry));
        }
        for (size_t i = 0; i < entries_.size(); ++i) {
            exact_.emplace(entries_[i].name, i);
            if (IsPlainFile(entries_[i]))
                folded_.emplace(platform::AsciiUpper(entries_[i].name), i);
        }
    }

    const platform::FindEntry* Find(const std::string& name) const {
        if (const auto exact = exact_.find(name); exact != exact_.end()) {
            const platform::FindEntry& entry = entries_[exact->second];
            return IsPlainFile(entry) ? &entry : nullptr;
        }
        const auto folded = folded_.find(platform::AsciiUpper(name));
        return folded == folded_.end() ? nullptr : &entries_[folded->second];
    }

  private:
    static bool IsPlainFile(const platform::FindEntry& entry) noexcept {
        constexpr uint8_t kNotNormal = platform::kAttrHidden | platform::kAttrSystem |
                                       platform::kAttrVolume | platform::kAttrDirectory;
        return (entry.attributes & kNotNormal) == 0;
    }

    std::vector<platform::FindEntry> entries_;
    std::unordered_map<std::string_view, size_t> exact_;
    // emplace keeps the first entry of each folded name, in search order.
    std::unordered_map<std::string, size_t> folded_;
};

}  // namespace

Status CollectChangedFiles(Briefcase& handle, std::string_view directory) {
    bool outOfMemory = false;
    const DirectoryVisitor visit = [&](const std::string& briefcaseDirectory,
                                       std::vector<platform::FindEntry>& files) {
        if (files.empty()) return WalkStep::kGoOn;
        const std::optional<std::string> office = handle.OfficePathOf(briefcaseDirectory);
        // An office directory that is missing or cannot be entered holds no
        // office file: nothing here is listed.
        if (!office || EnterDirectory(*office) != Status::kSuccess) return WalkStep::kGoOn;
        // One read of the office directory serves every lookup below.
        const OfficeDirectoryIndex officeFiles(*office);
        for (const platform::FindEntry& copy : files) {
            const platform::FindEntry* match = officeFiles.Find(copy.name);
            if (match == nullptr) continue;
            const std::string officeFile = JoinPath(*office, match->name);
            const std::string briefcaseFile = JoinPath(briefcaseDirectory, copy.name);
            if (briefcaseFile.empty() || officeFile.empty()) continue;
            if (!Differs(briefcaseFile, copy, officeFile, *match)) continue;
            if (!AppendResult(handle, *office, NamedStampOf(copy), outOfMemory))
                return WalkStep::kAbort;
        }
        return WalkStep::kGoOn;
    };
    const WalkStep step = WalkBelow(directory, "*.*", visit);
    return step == WalkStep::kAbort && outOfMemory ? Status::kListAllocationFailed : kWalkDone;
}

Status CollectMissingFiles(Briefcase& handle, std::string_view directory) {
    bool outOfMemory = false;
    const DirectoryVisitor visit = [&](const std::string& briefcaseDirectory,
                                       std::vector<platform::FindEntry>& files) {
        const std::optional<std::string> office = handle.OfficePathOf(briefcaseDirectory);
        if (!office || EnterDirectory(*office) != Status::kSuccess) return WalkStep::kStopParent;
        // A briefcase directory without files reports nothing, so its office
        // directory need not be read at all.
        if (files.empty()) return WalkStep::kGoOn;

        NameList briefcaseList;
        for (const platform::FindEntry& file : files) {
            if (!briefcaseList.Add(file)) {
                FreeEntryList(handle.inventoryHead);
                outOfMemory = true;
                return WalkStep::kAbort;
            }
        }
        // Names only: the stamps are read for the few office files found
        // missing, not for every file of the directory.
        NameList officeList;
        platform::DirectorySearch search;
        platform::FindEntry entry;
        for (platform::DosError result =
                 search.First(JoinPath(*office, "*.*"), kNormalFileFilter, entry,
                              platform::SearchDetail::kNamesAndKinds);
             result == platform::DosError::kNone; result = search.Next(entry)) {
            if (entry.name == "." || entry.name == ".." ||
                entry.attributes == platform::kAttrDirectory) {
                continue;
            }
            if (!officeList.Add(entry)) {
                FreeEntryList(handle.inventoryHead);
                outOfMemory = true;
                return WalkStep::kAbort;
            }
        }

        // Names compare byte for byte; a set keeps large directories linear.
        std::unordered_set<std::string_view> held;
        for (const InventoryEntry* record = briefcaseList.Head(); record != nullptr;
             record = record->next) {
            held.insert(record->path);
        }
        for (const InventoryEntry* record = officeList.Head(); record != nullptr;
             record = record->next) {
            if (held.contains(record->path)) continue;
            platform::FindEntry officeFile;
            if (!ReadStamp(*office, record->path, officeFile)) continue;  // gone meanwhile
            if (!AppendResult(handle, *office, NamedStampOf(officeFile), outOfMemory)) {
                return WalkStep::kAbort;
            }
        }
        return WalkStep::kGoOn;
    };
    // Only the copies' names count here (the records carry the office stamps).
    const WalkStep step =
        WalkBelow(directory, "*.*", visit, platform::SearchDetail::kNamesAndKinds);
    return step == WalkStep::kAbort && outOfMemory ? Status::kListAllocationFailed : kWalkDone;
}

InventoryEntry* ListChangedFiles(Briefcase& handle) {
    return RunListWalk(handle, CollectChangedFiles);
}

InventoryEntry* ListMissingFiles(Briefcase& handle) {
    return RunListWalk(handle, CollectMissingFiles);
}

}  // namespace kwdll
