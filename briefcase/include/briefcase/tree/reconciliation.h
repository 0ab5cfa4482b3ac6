// Reconciliation of the briefcase with the office: which briefcase copies
// differ from their office files, and which office files have no copy.
//
// Internal operations with no production caller (status takes
// CollectStatusLists): they stay as the tests' independent answer, which the one
// status walk and the FAT runs are held to, until the sync plan gives the
// missing files. Results are inventory lists (inventory.h) owned by the caller,
// who frees them with FreeEntryList. None of them changes the last status.
#pragma once

#include <cstdint>
#include <string_view>

#include "briefcase/common/briefcase_handle.h"
#include "briefcase/tree/inventory.h"

namespace kwdll {

// Briefcase files whose office file differs in time, date, size or contents.
// path is the office path; time, date and size are the briefcase copy's. A
// copy whose office file (or office directory) is missing is not listed.
// nullptr when nothing differs or memory ran out.
InventoryEntry* ListChangedFiles(Briefcase& handle);

// Office files without a briefcase copy, in each office directory whose
// briefcase directory holds at least one file. path is the office path; time,
// date and size are the office file's. nullptr when nothing is missing or
// memory ran out.
InventoryEntry* ListMissingFiles(Briefcase& handle);

// The walks behind them: kWalkDone, or ListAllocationFailed when an
// allocation failed (every record built, temporary lists included, is freed
// by then).
Status CollectChangedFiles(Briefcase& handle, std::string_view directory);
// An office directory that cannot be entered ends the handling of its
// briefcase directory's parent: neither that directory's files nor its later
// siblings (in search order) are looked at.
Status CollectMissingFiles(Briefcase& handle, std::string_view directory);

}  // namespace kwdll
