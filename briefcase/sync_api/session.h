// The session behind a kwsync handle: the briefcase's record and journal
// held from open to close, the plan with the host's settlements, and what
// apply did with each item. Private to libkwsync.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "briefcase/sync/journal_file.h"
#include "briefcase/sync/sync_engine.h"
#include "briefcase/sync/sync_plan.h"
#include "briefcase/sync/sync_record.h"
#include "kwsync.h"

namespace kwsync_api {

// What apply said of one item: the last thing, or its first failure.
struct ItemResult {
    kwsync_result result = KWSYNC_RESULT_NONE;
    std::string text;
};

}  // namespace kwsync_api

// The C handle. Its name is the header's; its members are ours.
struct kwsync {
    std::string root;  // the DOS root, "A:\BC"
    bool readOnly = false;
    std::chrono::seconds wait{60};
    std::unique_ptr<kwdll::sync::SyncRecord> record;
    std::unique_ptr<kwdll::sync::JournalFile> journal;
    bool committed = false;  // apply ended the record's transaction: the next plan opens it again

    std::string error;
    std::string notices;
    std::string problems;

    std::optional<kwdll::sync::SyncPlan> plan;
    kwsync_options options{};
    bool applied = false;
    std::vector<kwsync_api::ItemResult> results;
    kwdll::sync::SyncTally tally;
};
