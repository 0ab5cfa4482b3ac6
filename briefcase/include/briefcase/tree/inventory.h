// The briefcase inventory: a list of InventoryEntry records, one per briefcase
// file, built by walking the briefcase tree, and the count made from it.
//
// Lists are built in the handle's inventory head and tail, appended at the
// tail; whoever receives the head owns the list and frees it with
// FreeEntryList. Records come from the entry allocator (entry_allocator.h).
// Hosts take the lists owned (host_lists.h). CollectInventory is the walk
// alone, for the tests that fail it on a subtree.
#pragma once

#include <cstdint>
#include <string_view>

#include "briefcase/common/briefcase_handle.h"
#include "briefcase/common/file_stamp.h"
#include "briefcase/common/path_text.h"
#include "briefcase/common/status_codes.h"

namespace kwdll {

struct InventoryEntry {
    InventoryEntry() = default;
    // path points into the record's own block: a copy would share it.
    InventoryEntry(const InventoryEntry&) = delete;
    InventoryEntry& operator=(const InventoryEntry&) = delete;

    // Office path of the file; a bare file name in the temporary lists of the
    // missing-files walk. NUL-terminated, up to 255 characters like every path
    // text here, so a long office path is never cut. The text lies in the
    // record's own allocation, right behind the fixed fields, and takes only
    // the room it needs: a record of a typical path is a quarter of one with
    // room for 255 characters, which counts at a million files.
    char* path = nullptr;
    FileStamp stamp;
    InventoryEntry* next = nullptr;
};

// The walk status of the list-building walks: done, or a record could not be
// allocated (the list is freed by then).
inline constexpr Status kWalkDone = Status::kSuccess;

// Appends a record (whose next is null) at the handle's tail.
void AppendEntry(Briefcase& handle, InventoryEntry* entry) noexcept;

// Frees a chain of records from the first one given; nullptr is fine. The
// handle's head and tail are left as they are.
void FreeEntryList(InventoryEntry* first) noexcept;

// Walks the subtree of directory (not its own files) and appends a record per
// briefcase file: office path, and the copy's time, date and size. kWalkDone,
// or ListAllocationFailed when an allocation failed (every record is freed
// then).
Status CollectInventory(Briefcase& handle, std::string_view directory);

// Resets the handle's list, collects the whole briefcase and makes the
// current directory (and drive) current again. The head, nullptr when empty or
// when memory ran out.
InventoryEntry* BuildInventory(Briefcase& handle);

// BuildInventory with office paths only: every time, date and size is 0. For
// callers that read no copy's stamp, so no copy's inode is read.
InventoryEntry* BuildInventoryPaths(Briefcase& handle);

// The number of files the briefcase holds; 0 when memory ran out.
uint32_t CountBriefcaseFiles(Briefcase& handle);

// Office path of a file in the briefcase directory whose office directory is
// officeDirectory: the two joined by exactly one backslash, into out (room for
// 255 characters and the NUL). False when the result would be longer.
bool JoinOfficePath(std::string_view officeDirectory, std::string_view name,
                    char (&out)[kMaxPathLength + 1]) noexcept;

}  // namespace kwdll
