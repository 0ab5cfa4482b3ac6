#include "journal_watch.h"

#include <string>

namespace briefcase_cli {

bool JournalWatch::OnNewFile(const char* written, const char* target) {
    if (kwdll::sync::WriteJournal* journal = record_.Journal()) {
        // Nothing is written that the next command could not recognise; the
        // copy's failure names the journal's cause (a full stick).
        std::string error;
        if (!journal->Starting(written, target, &error)) return false;
    }
    return ForwardingObserver::OnNewFile(written, target);
}

void JournalWatch::OnNewFileEnded(const char* written) {
    if (kwdll::sync::WriteJournal* journal = record_.Journal()) journal->Finished(written);
    ForwardingObserver::OnNewFileEnded(written);
}

}  // namespace briefcase_cli
