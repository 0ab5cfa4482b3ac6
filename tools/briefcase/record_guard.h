// The sync record for add and return: a forced add that would overwrite a copy
// edited in the briefcase, or a return that would overwrite an office file
// edited since its copy was made, is a conflict; so is either one where the
// two sides differ and the record has no row to tell which changed. Every copy
// made or brought back is recorded (or forgotten) in one transaction for the
// command. A record that cannot be used stops the command (Ready()).
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "briefcase/common/progress_observer.h"
#include "briefcase/sync/sync_record.h"
#include "sync_session.h"

namespace briefcase_cli {

class RecordGuard {
  public:
    // For add: the record is created with the first copy when the briefcase
    // has none. For return: the record as it is.
    static RecordGuard ForAdd(const std::string& dosRoot);
    static RecordGuard ForReturn(const std::string& dosRoot);

    // False after a message when the record cannot be used: the command then
    // stops with exit 2 before anything is written.
    bool Ready() const { return ready_; }

    // Why a forced add of this office file would lose an edit made to its copy
    // since the last sync; nullopt when it would not.
    std::optional<std::string> AddConflict(const std::string& officeFile) const;
    // Why returning this briefcase file would lose an edit made to its office
    // file since the last sync; nullopt when it would not.
    std::optional<std::string> ReturnConflict(const std::string& briefcaseFile) const;

    // The office file's copy is in the briefcase, identical: record it.
    // asWalked: the path came from a tree walk, already as the drive spells it.
    // made: what the add that made the copy read of it, so that neither file
    // is read again (null: both are read).
    void Added(const std::string& officeFile, bool asWalked = false,
               const kwdll::CopyFacts* made = nullptr);
    // The office file a briefcase file is the copy of, as the drive spells
    // the copy; empty when it has none.
    std::string OfficeOf(const std::string& briefcaseFile) const;
    // A whole tree was taken out from this office folder: sync lists what is
    // new in it from now on, even while it holds only folders.
    void HeldFolder(const std::string& officeFolder);
    // The copy of this office file (OfficeOf) went back to the office and left
    // the briefcase.
    void Returned(const std::string& officeFile);
    // Ends the command's transaction; false after a message when it failed.
    bool Finish();
    // The write journal, once the record is open; null before.
    kwdll::sync::WriteJournal* Journal() { return session_ ? session_->Journal() : nullptr; }

    RecordGuard(RecordGuard&&) = default;

  private:
    RecordGuard(std::string dosRoot, bool create);
    std::string CopyOf(const std::string& officeFile) const;
    // The record open for writing, made for add when the briefcase has none;
    // false once it cannot be used (said once).
    bool Writable();

    std::string root_;
    std::unique_ptr<SyncSession> session_;  // null until the briefcase root exists (add)
    bool create_;
    bool ready_ = true;
};

}  // namespace briefcase_cli
