// Bringing the sync record up to date after a command put a copy into the
// briefcase: the copy's date, time, size and hash become the record of it.
#pragma once

#include <string>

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

// Records the file at briefcasePath (a copy, or one side as it now is) as the
// office file officePath's. False (with *error) when the file cannot be read
// or the record cannot take it.
bool RecordCopy(SyncRecord& record, const std::string& officePath, const std::string& briefcasePath,
                std::string* error);

}  // namespace briefcase_cli
