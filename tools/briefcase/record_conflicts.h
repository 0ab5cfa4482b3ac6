// The conflicts status reports from the sync record: copies edited in the
// briefcase whose office files were edited too since the copy was made.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "sync_plan.h"

namespace briefcase_cli {

// The conflicts among the copies of the briefcase at dosRoot whose office
// files differ from them (the only ones that can be in conflict), given by
// office path; none without a record.
std::vector<SyncItem> RecordedConflicts(const std::string& dosRoot,
                                        const std::vector<std::string>& differing);

// One line per conflict with both sides' dates and sizes, then a count line.
// Nothing when there are none.
void PrintConflicts(const std::vector<SyncItem>& conflicts);

nlohmann::ordered_json ConflictsJson(const std::vector<SyncItem>& conflicts);

}  // namespace briefcase_cli
