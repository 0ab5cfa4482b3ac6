// What sync would do for each file of a briefcase: every copy, and every
// office file in an office directory the briefcase holds copies from, paired
// by name and judged against the sync record. Planning reads and hashes but
// changes nothing, so the dry run and status use it as it is.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "briefcase/sync/content_hash.h"
#include "briefcase/sync/sync_record.h"

namespace briefcase_cli {

using kwdll::sync::ContentHash;
using kwdll::sync::FileStamp;
using kwdll::sync::HashedFile;
using kwdll::sync::HashFile;
using kwdll::sync::kSyncRecordName;
using kwdll::sync::RecordedCopy;
using kwdll::sync::SyncRecord;

enum class SyncAction {
    kUnchanged,   // neither side changed since the record
    kRecordOnly,  // both sides hold the same bytes; only the record is brought up to date
    kRefresh,     // the office file changed: copy it into the briefcase again
    kReturn,      // the copy changed: bring it back to the office
    kConflict,    // both changed (or, without a record, it cannot be told): nothing is written
    kOfficeGone,  // a copy whose office file no longer exists
    kNew,         // an office file without a copy, in a directory the briefcase covers
};

struct SyncItem {
    SyncAction action = SyncAction::kUnchanged;
    std::string officePath;
    std::string briefcasePath;
    std::optional<FileStamp> office;
    std::optional<FileStamp> copy;
    bool byDates = false;          // no record of this copy: decided by dates
    std::optional<uint64_t> hash;  // the bytes both sides share (kRecordOnly)
    const char* reason = "";       // why, in a few words
};

struct SyncPlan {
    std::vector<SyncItem> items;  // in walk order: directories by name, files by name
    size_t byDates = 0;           // copies decided by dates for want of a record
    // Entries beside the copies, on either side, whose names hold '\' or ':'
    // (no DOS path can name them, so nothing syncs them): their folder's DOS
    // path and the host name, in walk order.
    std::vector<std::pair<std::string, std::string>> unnamable;
};

// Plans the sync of the briefcase at dosRoot (a full DOS root, "A:\BC").
SyncPlan PlanSync(const std::string& dosRoot, const SyncRecord& record);

// Decides one item whose paths and sides (office, copy) are filled in.
void JudgeItem(SyncItem& item, const SyncRecord& record);

// "2026-12-17 10:00:02"
std::string ModifiedText(const FileStamp& stamp);
// "2026-12-17 10:00:02, 1234 bytes"
std::string StampText(const FileStamp& stamp);

// The stamp of a plain file, from its directory entry; nullopt when missing.
std::optional<FileStamp> ReadStamp(const std::string& dosPath);

// True when a side's stamp still matches the record, or its bytes do.
bool SameAsRecorded(const std::string& dosPath, const FileStamp& stamp,
                    const RecordedCopy& recorded);

}  // namespace briefcase_cli
