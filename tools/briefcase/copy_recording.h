// Bringing the sync record up to date after a command put a copy into the
// briefcase: both sides' date, time and size, and the copy's hash, become the
// record of it.
#pragma once

#include <string>

#include "briefcase/sync/sync_record.h"

namespace briefcase_cli {

// Records the copy at briefcasePath as the office file officePath's. False
// (with *error) when a side cannot be read or the record cannot take it.
bool RecordCopy(kwdll::sync::SyncRecord& record, const std::string& officePath,
                const std::string& briefcasePath, std::string* error);

}  // namespace briefcase_cli
