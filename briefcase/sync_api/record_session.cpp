/*
 * Opens the sync record of a session and, in write mode, its write journal, clearing what an
 * interrupted command left behind; it also commits the record. Open and kwsync_plan call
 * OpenRecord, and kwsync_apply calls CommitRecord. The committed flag set by CommitRecord is what
 * makes kwsync_plan open the record again. Notices gathered here build up in session.notices for
 * the host.
 */
#include "record_session.h"

#include <string>
#include <vector>

namespace kwsync_api {

namespace {

// A busy record has its own status; any other trouble counts as unusable.
kwsync_status StatusOf(kwdll::sync::RecordTrouble trouble) {
    switch (trouble) {
        case kwdll::sync::RecordTrouble::kBusy:
            return KWSYNC_RECORD_BUSY;
        case kwdll::sync::RecordTrouble::kNone:
            return KWSYNC_OK;
        default:
            return KWSYNC_RECORD_UNUSABLE;
    }
}

}  // namespace

kwsync_status OpenRecord(kwsync& session) {
    // Record and journal are dropped first, so a failed open leaves neither the old nor a
    // half-opened one.
    session.record.reset();
    session.journal.reset();
    session.committed = false;
    kwdll::sync::RecordOpenFailure failure;
    const kwdll::sync::RecordAccess access =
        session.readOnly ? kwdll::sync::RecordAccess::kRead : kwdll::sync::RecordAccess::kWrite;
    // A host has no terminal to tell of the wait: it only lasts.
    std::unique_ptr<kwdll::sync::SyncRecord> record = kwdll::sync::SyncRecord::Open(
        session.root, access, session.wait, [](int) {}, &failure);
    if (!record) {
        // The error is the failure's reason followed by a line of advice for its kind of trouble.
        session.error =
            failure.reason + "\n" + kwdll::sync::RecordAdvice(failure.trouble, session.root);
        return StatusOf(failure.trouble);
    }
    if (record->Created() || !record->Exists()) {
        // In read-only mode the notice leaves out that the record starts now.
        session.notices += session.root +
                           " has no sync record: a file whose two sides differ is a conflict, "
                           "never settled by dates" +
                           (session.readOnly ? "\n" : " (the record starts now)\n");
    }
    if (!session.readOnly) {
        // Under the record's lock no other command is writing: whatever the
        // journal still names was left half-written by one that was stopped.
        std::string error;
        std::unique_ptr<kwdll::sync::JournalFile> journal =
            kwdll::sync::JournalFile::Open(session.root, &error);
        if (!journal) {
            session.error = "the write journal of " + session.root + " cannot be used: " + error;
            return KWSYNC_JOURNAL_UNUSABLE;
        }
        std::vector<std::string> problems;
        // Clean returns what it removed and reports the things it could not handle through
        // problems; both go into the notices, one line each.
        for (const kwdll::sync::JournalFile::Leftover& left : journal->Clean(&problems)) {
            session.notices +=
                "removed " + left.written + ", left half-written by an interrupted command";
            if (left.written != left.target)
                session.notices += " (it was to become " + left.target + ")";
            session.notices += "\n";
        }
        for (const std::string& problem : problems) session.notices += problem + "\n";
        session.journal = std::move(journal);
    }
    // The record is stored only after the journal opened, so a journal failure leaves the session
    // with no record.
    session.record = std::move(record);
    return KWSYNC_OK;
}

kwsync_status CommitRecord(kwsync& session) {
    std::string error;
    const bool committed = session.record->Commit(&error);
    // committed is set even when the commit fails, so the next kwsync_plan always opens the record
    // again.
    session.committed = true;
    if (committed) return KWSYNC_OK;
    session.error = error;
    return KWSYNC_RECORD_UNUSABLE;
}

}  // namespace kwsync_api
