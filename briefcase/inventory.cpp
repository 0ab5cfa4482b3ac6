/*
 * Builds the inventory, a singly linked list of records hung on the handle by inventoryHead and
 * inventoryTail, with one record for each plain file below the briefcase root. Each record holds
 * the file's office path and the copy's time, date and size. BuildInventory saves the current
 * directory, empties the list, walks the tree and then restores the directory; CountBriefcaseFiles
 * builds the same list only to count and free it.
 */
#include "briefcase/inventory.h"

#include <cstring>
#include <optional>
#include <string>

#include "briefcase/directory_primitives.h"
#include "briefcase/entry_allocator.h"
#include "briefcase/status_codes.h"
#include "briefcase/tree_walk.h"
#include "platform/drives.h"

namespace kwdll {

// Appends at the tail in constant time. An empty list is known by a null head, so the head and
// tail must be reset together.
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

// Puts a backslash between the parts unless the directory already ends in one. For example,
// "C:\DOCS" and "A.TXT" give "C:\DOCS\A.TXT", while "C:\" and "A.TXT" give "C:\A.TXT". Paths
// longer than kMaxPathLength are refused before anything is written, so entry.path needs room for
// kMaxPathLength characters plus the terminator.
bool SetOfficePath(InventoryEntry& entry, std::string_view officeDirectory,
                   std::string_view name) noexcept {
    const bool separate = officeDirectory.empty() || officeDirectory.back() != '\\';
    const size_t length = officeDirectory.size() + (separate ? 1 : 0) + name.size();
    if (length > kMaxPathLength) return false;
    char* out = entry.path;
    std::memcpy(out, officeDirectory.data(), officeDirectory.size());
    out += officeDirectory.size();
    if (separate) *out++ = '\\';
    std::memcpy(out, name.data(), name.size());
    out[name.size()] = '\0';
    return true;
}

namespace {

uint16_t CollectInventoryWith(Briefcase& handle, std::string_view directory,
                              platform::SearchDetail detail) {
    const DirectoryVisitor visit = [&handle](const std::string& briefcaseDirectory,
                                             std::vector<platform::FindEntry>& files) {
        for (const platform::FindEntry& file : files) {
            InventoryEntry* entry = NewInventoryEntry();
            if (entry == nullptr) {
                FreeEntryList(handle.inventoryHead);
                return WalkStep::kAbort;
            }
            // The office path of the file's own briefcase path. A file whose
            // briefcase path or office path would exceed 255 characters has no
            // office path the library could name; it is left out.
            const std::string briefcasePath = JoinPath(briefcaseDirectory, file.name);
            const std::optional<std::string> office =
                briefcasePath.empty() ? std::nullopt : handle.OfficePathOf(briefcasePath);
            if (!office) {
                DeleteInventoryEntry(entry);
                continue;
            }
            // Copies the terminator too, since size() + 1 bytes are copied.
            std::memcpy(entry->path, office->c_str(), office->size() + 1);
            entry->time = file.stamp.time;
            entry->date = file.stamp.date;
            entry->size = file.size;
            AppendEntry(handle, entry);
        }
        return WalkStep::kGoOn;
    };
    // The "*.*" pattern takes every subdirectory and every file the walk offers.
    return WalkBelow(directory, "*.*", visit, detail) == WalkStep::kAbort
               ? kStatusListAllocationFailed
               : kWalkDone;
}

InventoryEntry* BuildInventoryWith(Briefcase& handle, platform::SearchDetail detail) {
    const std::optional<std::string> held =
        platform::GetCurrentDirectory(platform::GetCurrentDrive());
    // Resets the list first, so records from an earlier build are dropped rather than appended to.
    handle.inventoryHead = nullptr;
    handle.inventoryTail = nullptr;
    const uint16_t status =
        handle.IsValid() ? CollectInventoryWith(handle, handle.Root(), detail) : kWalkDone;
    if (held) EnterDirectory(*held);
    // On allocation failure the records were already freed in the visitor, so the caller gets null
    // and never a partial list.
    return status == kStatusListAllocationFailed ? nullptr : handle.inventoryHead;
}

}  // namespace

// Appends to the handle's list as it stands and leaves the current directory wherever the walk
// ended.
uint16_t CollectInventory(Briefcase& handle, std::string_view directory) {
    return CollectInventoryWith(handle, directory, platform::SearchDetail::kFull);
}

InventoryEntry* BuildInventory(Briefcase& handle) {
    return BuildInventoryWith(handle, platform::SearchDetail::kFull);
}

uint32_t CountBriefcaseFiles(Briefcase& handle) {
    // The same list, record for record, but without the copies' stamps and
    // sizes: nothing reads them before the list is freed, and leaving them out
    // spares a stat of every file.
    InventoryEntry* head = BuildInventoryWith(handle, platform::SearchDetail::kNamesAndKinds);
    // Counts by following next pointers until the list's null end; a failed build yields null and
    // a count of 0.
    uint32_t count = 0;
    for (const InventoryEntry* entry = head; entry != nullptr; entry = entry->next) ++count;
    FreeEntryList(head);
    return count;
}

}  // namespace kwdll
