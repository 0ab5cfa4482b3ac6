// The conflicts status reports, decided as sync decides them: among the
// copies that differ from their office files, those edited on both sides
// since the last sync, and those whose two sides differ with no row in the
// sync record to tell which changed.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "briefcase/sync/sync_record.h"

namespace briefcase_cli {

struct RecordedConflict {
    std::string officePath;
    kwdll::sync::FileStamp office;
    kwdll::sync::FileStamp briefcase;
    std::string reason;
};

// The conflicts among the copies of the briefcase at dosRoot whose office
// files differ from them (the only ones that can be in conflict), given by
// office path. A record that cannot be read is said on standard error.
std::vector<RecordedConflict> RecordedConflicts(const std::string& dosRoot,
                                                const std::vector<std::string>& differing);

// One line per conflict with both sides' dates and sizes, then a count line.
// Nothing when there are none.
void PrintConflicts(const std::vector<RecordedConflict>& conflicts);

nlohmann::ordered_json ConflictsJson(const std::vector<RecordedConflict>& conflicts);

}  // namespace briefcase_cli
