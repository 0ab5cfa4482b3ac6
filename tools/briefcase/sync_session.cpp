/*
 * Opens the briefcase's sync record for one command, for reading or writing, waiting while another
 * command holds it and printing one notice on standard error the first time the wait is reported.
 * When writing, it also opens the write journal under the record's lock and reports each leftover
 * the journal's cleaning returns, and each problem it met. If the record or the journal cannot be
 * opened, the session keeps no record, so Ready is false. Finish commits the record at the end.
 */
#include "sync_session.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "briefcase/sync/journal_file.h"
#include "briefcase/sync/record_file.h"

namespace briefcase_cli {

SyncSession::SyncSession(const std::string& dosRoot, const char* command, bool writing)
    : root_(dosRoot), command_(command) {
    const std::chrono::seconds wait = kwdll::sync::RecordWaitFromEnvironment();
    bool told = false;
    // The notice may be called more than once during the wait; told lets only the first call
    // print.
    const kwdll::sync::BusyNotice notice = [&](int waited) {
        if (told) return;
        told = true;
        std::fprintf(stderr,
                     "briefcase: %s: another briefcase command is using the sync record of %s; "
                     "waiting up to %lld s (%d s so far)\n",
                     command_.c_str(), root_.c_str(), static_cast<long long>(wait.count()), waited);
    };
    kwdll::sync::RecordOpenFailure failure;
    record_ = kwdll::sync::SyncRecord::Open(
        dosRoot, writing ? kwdll::sync::RecordAccess::kWrite : kwdll::sync::RecordAccess::kRead,
        wait, notice, &failure);
    // Without a record, Ready stays false; the failure's reason and the advice for its trouble are
    // printed here.
    if (!record_) {
        std::fprintf(stderr, "briefcase: %s: %s\n%s\n", command_.c_str(), failure.reason.c_str(),
                     kwdll::sync::RecordAdvice(failure.trouble, dosRoot).c_str());
        return;
    }
    if (!writing) return;
    // Under the record's lock no other command is writing: whatever the
    // journal still names was left half-written by one that was stopped.
    std::string error;
    std::unique_ptr<kwdll::sync::JournalFile> journal =
        kwdll::sync::JournalFile::Open(dosRoot, &error);
    if (!journal) {
        std::fprintf(stderr, "briefcase: %s: the write journal of %s cannot be used: %s\n",
                     command_.c_str(), root_.c_str(), error.c_str());
        // Dropping the record makes Ready false: a writing command never goes on without the
        // journal.
        record_.reset();
        return;
    }
    std::vector<std::string> problems;
    for (const kwdll::sync::JournalFile::Leftover& left : journal->Clean(&problems)) {
        // The clause naming the target appears only when the half-written file had a different
        // name from the one it was to take.
        const std::string becoming =
            left.written == left.target ? "" : " (it was to become " + left.target + ")";
        std::fprintf(stderr,
                     "briefcase: %s: removed %s, left half-written by an interrupted command%s\n",
                     command_.c_str(), left.written.c_str(), becoming.c_str());
    }
    for (const std::string& problem : problems) {
        std::fprintf(stderr, "briefcase: %s: %s\n", command_.c_str(), problem.c_str());
    }
    // The journal is kept only after its leftovers are cleaned, so Journal() returns null for a
    // reading session or a failed open.
    journal_ = std::move(journal);
}

SyncSession::~SyncSession() = default;

kwdll::sync::WriteJournal* SyncSession::Journal() {
    return journal_.get();
}

bool SyncSession::Finish() {
    if (!record_) return false;
    std::string error;
    if (record_->Commit(&error)) return true;
    std::fprintf(stderr, "briefcase: %s: %s\n", command_.c_str(), error.c_str());
    return false;
}

}  // namespace briefcase_cli
