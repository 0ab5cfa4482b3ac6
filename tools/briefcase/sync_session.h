// What every command that writes under the sync record does first and last:
// opens the record (waiting, with a notice, while another command holds it),
// refuses with the reason and the way out when it cannot be used, removes and
// reports what an interrupted command left half-written, and commits at the
// end.
#pragma once

#include <memory>
#include <string>

#include "briefcase/sync/sync_record.h"
#include "briefcase/sync/write_journal.h"

namespace briefcase_cli {

class SyncSession {
  public:
    // command names the command in messages ("sync"); writing: the record is
    // opened for writing (created when missing) and the journal kept.
    SyncSession(const std::string& dosRoot, const char* command, bool writing);
    ~SyncSession();
    SyncSession(const SyncSession&) = delete;
    SyncSession& operator=(const SyncSession&) = delete;

    // False after a message when the record cannot be used: the command
    // then stops with exit 2.
    bool Ready() const { return record_ != nullptr; }
    kwdll::sync::SyncRecord& Record() { return *record_; }
    kwdll::sync::WriteJournal* Journal();
    // Commits the record; false after a message.
    bool Finish();

  private:
    std::string root_;
    std::string command_;
    std::unique_ptr<kwdll::sync::SyncRecord> record_;
    std::unique_ptr<kwdll::sync::WriteJournal> journal_;
};

}  // namespace briefcase_cli
