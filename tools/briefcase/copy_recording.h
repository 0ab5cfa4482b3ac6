// Bringing the sync record up to date after a command put a copy into the
// briefcase: both sides' date, time and size, and the copy's hash, become the
// record of it.
#pragma once

#include <string>

#include "briefcase/common/progress_observer.h"
#include "briefcase/sync/sync_record.h"
#include "forwarding_observer.h"

namespace briefcase_cli {

// Records the copy at briefcasePath as the office file officePath's. False
// (with *error) when a side cannot be read or the record cannot take it.
bool RecordCopy(kwdll::sync::SyncRecord& record, const std::string& officePath,
                const std::string& briefcasePath, std::string* error);

// The same from what the add that made the copy read and verified: both sides
// as made carries them; neither file is read again.
bool RecordCopy(kwdll::sync::SyncRecord& record, const std::string& officePath,
                const kwdll::CopyFacts& made, std::string* error);

// Keeps what the library tells of the copy it made last (OnCopyMade), while
// it is the observer, and passes every event on to the one set before it.
class CopyFactsCatcher : public ForwardingObserver {
  public:
    // The facts of the copy made of officePath since the last Take, or null.
    const kwdll::CopyFacts* Take(const std::string& officePath);

    void OnCopyMade(const char* officePath, const char* copyPath,
                    const kwdll::CopyFacts& facts) override;

  private:
    std::string madeFor_;  // empty when nothing is kept
    kwdll::CopyFacts made_;
};

}  // namespace briefcase_cli
