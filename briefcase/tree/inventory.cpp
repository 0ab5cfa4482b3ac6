#include "briefcase/tree/inventory.h"

#include <cstring>
#include <optional>
#include <string>

#include "briefcase/common/directory_primitives.h"
#include "briefcase/common/status_codes.h"
#include "briefcase/tree/entry_allocator.h"
#include "briefcase/tree/tree_walk.h"
#include "platform/drives.h"

namespace kwdll {

void AppendEntry(Briefcase& handle, InventoryEntry* entry) noexcept {
    entry->next = nullptr;
    if (handle.inventoryHead == nullptr) {
        handle.inventoryHead = entry;
    } else {
        handle.inventoryTail->next = entry;
    }
    handle.inventoryTail = entry;
}

void FreeEntryList(InventoryEntry* first) noexcept {
    while (first != nullptr) {
        InventoryEntry* next = first->next;
        DeleteInventoryEntry(first);
        first = next;
    }
}

bool JoinOfficePath(std::string_view officeDirectory, std::string_view name,
                    char (&out)[kMaxPathLength + 1]) noexcept {
    const bool separate = officeDirectory.empty() || officeDirectory.back() != '\\';
    const size_t length = officeDirectory.size() + (separate ? 1 : 0) + name.size();
    if (length > kMaxPathLength) return false;
    char* at = out;
    std::memcpy(at, officeDirectory.data(), officeDirectory.size());
    at += officeDirectory.size();
    if (separate) *at++ = '\\';
    std::memcpy(at, name.data(), name.size());
    at[name.size()] = '\0';
    return true;
}

namespace {

// Office paths of the files of one briefcase directory. The office path of
// DIR\NAME is that of DIR, a backslash and NAME (a listed name holds no
// separator, colon or dot piece), so the directory is resolved and mapped once
// instead of once a file; a directory the mapping cannot take whole (too few
// pieces) has each file mapped on its own, as before.
class OfficeNames {
  public:
    OfficeNames(const Briefcase& handle, const std::string& briefcaseDirectory)
        : handle_(handle), directory_(briefcaseDirectory) {
        const std::optional<std::string> resolved = platform::FullPath(briefcaseDirectory);
        if (resolved && resolved->size() > 3) {
            resolvedLength_ = resolved->size();
            office_ = handle.OfficePathOf(briefcaseDirectory);
        }
    }

    // False when the file has no office path the library could name: its
    // briefcase path or office path would exceed 255 characters.
    bool Of(std::string_view name, char (&out)[kMaxPathLength + 1]) const {
        if (directory_.size() + 1 + name.size() > kMaxPathLength) return false;
        if (office_) {
            return resolvedLength_ + 1 + name.size() <= kMaxPathLength &&
                   JoinOfficePath(*office_, name, out);
        }
        const std::optional<std::string> office = handle_.OfficePathOf(JoinPath(directory_, name));
        if (!office) return false;
        std::memcpy(out, office->c_str(), office->size() + 1);
        return true;
    }

  private:
    const Briefcase& handle_;
    const std::string& directory_;
    size_t resolvedLength_ = 0;
    std::optional<std::string> office_;
};

Status CollectInventoryWith(Briefcase& handle, std::string_view directory,
                            platform::SearchDetail detail) {
    const DirectoryVisitor visit = [&handle](const std::string& briefcaseDirectory,
                                             std::vector<platform::FindEntry>& files) {
        if (files.empty()) return WalkStep::kGoOn;
        const OfficeNames offices(handle, briefcaseDirectory);
        char office[kMaxPathLength + 1];
        for (const platform::FindEntry& file : files) {
            // A file whose briefcase path or office path would exceed 255
            // characters has no office path the library could name; it is
            // left out.
            if (!offices.Of(file.name, office)) continue;
            InventoryEntry* entry = NewInventoryEntry(office);
            if (entry == nullptr) {
                FreeEntryList(handle.inventoryHead);
                return WalkStep::kAbort;
            }
            entry->stamp = StampOf(file);
            AppendEntry(handle, entry);
        }
        return WalkStep::kGoOn;
    };
    return WalkBelow(directory, "*.*", visit, detail) == WalkStep::kAbort
               ? Status::kListAllocationFailed
               : kWalkDone;
}

InventoryEntry* BuildInventoryWith(Briefcase& handle, platform::SearchDetail detail) {
    const std::optional<std::string> held =
        platform::GetCurrentDirectory(platform::GetCurrentDrive());
    handle.inventoryHead = nullptr;
    handle.inventoryTail = nullptr;
    const Status status =
        handle.IsValid() ? CollectInventoryWith(handle, handle.Root(), detail) : kWalkDone;
    if (held) EnterDirectory(*held);
    return status == Status::kListAllocationFailed ? nullptr : handle.inventoryHead;
}

}  // namespace

Status CollectInventory(Briefcase& handle, std::string_view directory) {
    return CollectInventoryWith(handle, directory, platform::SearchDetail::kFull);
}

InventoryEntry* BuildInventory(Briefcase& handle) {
    return BuildInventoryWith(handle, platform::SearchDetail::kFull);
}

InventoryEntry* BuildInventoryPaths(Briefcase& handle) {
    return BuildInventoryWith(handle, platform::SearchDetail::kNamesAndKinds);
}

uint32_t CountBriefcaseFiles(Briefcase& handle) {
    // The same list, record for record, but without the copies' stamps and
    // sizes: nothing reads them before the list is freed, and leaving them out
    // spares a stat of every file.
    InventoryEntry* head = BuildInventoryPaths(handle);
    uint32_t count = 0;
    for (const InventoryEntry* entry = head; entry != nullptr; entry = entry->next) ++count;
    FreeEntryList(head);
    return count;
}

}  // namespace kwdll
