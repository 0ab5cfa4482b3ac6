#include "journal_watch.h"

#include <string>

namespace briefcase_cli {

JournalWatch::JournalWatch(RecordGuard& record)
    : record_(record), previous_(kwdll::SetProgressObserver(this)) {}

JournalWatch::~JournalWatch() {
    kwdll::SetProgressObserver(previous_);
}

bool JournalWatch::OnNewFile(const char* written, const char* target) {
    if (kwdll::sync::WriteJournal* journal = record_.Journal()) {
        // Nothing is written that the next command could not recognise; the
        // copy's failure names the journal's cause (a full stick).
        std::string error;
        if (!journal->Starting(written, target, &error)) return false;
    }
    return previous_ == nullptr || previous_->OnNewFile(written, target);
}

void JournalWatch::OnNewFileEnded(const char* written) {
    if (kwdll::sync::WriteJournal* journal = record_.Journal()) journal->Finished(written);
    if (previous_ != nullptr) previous_->OnNewFileEnded(written);
}

void JournalWatch::OnFileBytes(const char* path, uint64_t done, uint64_t total) {
    if (previous_ != nullptr) previous_->OnFileBytes(path, done, total);
}

void JournalWatch::OnTreeFile(const char* officePath, uint64_t size,
                              const kwdll::Outcome& outcome) {
    if (previous_ != nullptr) previous_->OnTreeFile(officePath, size, outcome);
}

void JournalWatch::OnSkippedDirectory(const char* path, const platform::Cause& cause) {
    if (previous_ != nullptr) previous_->OnSkippedDirectory(path, cause);
}

void JournalWatch::OnUnnamableEntry(const char* directory, const char* hostName) {
    if (previous_ != nullptr) previous_->OnUnnamableEntry(directory, hostName);
}

void JournalWatch::OnReservedEntry(const char* directory, const char* name) {
    if (previous_ != nullptr) previous_->OnReservedEntry(directory, name);
}

}  // namespace briefcase_cli
