// What a sync of a briefcase would find, for status: the plan sync would make
// (sync_plan.h), against the sync record opened for reading, and the
// conflicts among its files: edited on both sides since the last sync, two
// sides that differ with no row in the record to tell which changed, and an
// edit on one side against a deletion on the other.
#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "briefcase/sync/sync_plan.h"
#include "briefcase/sync/sync_record.h"

namespace briefcase_cli {

struct RecordedConflict {
    std::string officePath;
    std::optional<kwdll::FileStamp> office;     // unset: the office file was deleted
    std::optional<kwdll::FileStamp> briefcase;  // unset: the copy was deleted
    std::string reason;
};

// The record of the briefcase at dosRoot opened for reading, as status reads
// it (a short wait for a busy one). Nothing, said on standard error, when it
// cannot be read.
std::unique_ptr<kwdll::sync::SyncRecord> RecordForStatus(const std::string& dosRoot);

// The plan of the briefcase at dosRoot, made as a dry run makes it: nothing is
// opened for writing. A briefcase without a record has no rows. Nothing, said
// on standard error, when the record cannot be read.
std::optional<kwdll::sync::SyncPlan> PlanForStatus(const std::string& dosRoot,
                                                   const kwdll::sync::PlanOptions& options = {});

// The plan's conflicting files, in its order.
std::vector<RecordedConflict> PlanConflicts(const kwdll::sync::SyncPlan& plan);

// One line per conflict with the dates and sizes of the sides that exist, then
// a count line. Nothing when there are none.
void PrintConflicts(const std::vector<RecordedConflict>& conflicts);

nlohmann::ordered_json ConflictsJson(const std::vector<RecordedConflict>& conflicts);

}  // namespace briefcase_cli
