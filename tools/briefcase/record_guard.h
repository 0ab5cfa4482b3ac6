// The sync record for add and return: a forced add that would overwrite a copy
// edited in the briefcase, or a return that would overwrite an office file
// edited since its copy was made, is a conflict; every copy made or brought
// back is recorded (or forgotten) in one transaction for the command.
#pragma once

#include <memory>
#include <optional>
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

class RecordGuard {
  public:
    // For add: creates the record when the briefcase has none. For return: uses
    // the record when there is one (and says once when there is none).
    // Problems with the record are reported and leave the guard without one:
    // the command then works as the library alone does.
    static RecordGuard ForAdd(const std::string& dosRoot);
    static RecordGuard ForReturn(const std::string& dosRoot);

    // Why a forced add of this office file would lose an edit made to its copy
    // since the copy was made; nullopt when it would not (or cannot be told).
    std::optional<std::string> AddConflict(const std::string& officeFile) const;
    // Why returning this briefcase file would lose an edit made to its office
    // file since the copy was made; nullopt when it would not.
    std::optional<std::string> ReturnConflict(const std::string& briefcaseFile) const;

    // The office file's copy is in the briefcase, identical: record it.
    // asWalked: the path came from a tree walk, already as the drive spells it.
    void Added(const std::string& officeFile, bool asWalked = false);
    // The briefcase file went back to the office and left the briefcase.
    void Returned(const std::string& briefcaseFile);
    // Ends the command's transaction; false after a message when it failed.
    bool Finish();

  private:
    RecordGuard(std::string dosRoot, std::unique_ptr<SyncRecord> record, bool create);
    std::string OfficeOf(const std::string& briefcaseFile) const;
    std::string CopyOf(const std::string& officeFile) const;

    std::string root_;
    std::unique_ptr<SyncRecord> record_;
    bool create_;          // add makes the record on its first copy
    bool failed_ = false;  // the record could not be opened: said once, not again
};

}  // namespace briefcase_cli
