// Records for sync every file a tree walk puts into the briefcase (or finds
// there identical), while it lives. It passes every event on to the observer
// that was set before it, so the walk's progress display keeps working.
#pragma once

#include <string>

#include "forwarding_observer.h"
#include "record_guard.h"

namespace briefcase_cli {

class TreeRecorder final : public ForwardingObserver {
  public:
    explicit TreeRecorder(RecordGuard& record) : record_(record) {}

    void OnTreeFile(const char* officePath, uint64_t size, const kwdll::Outcome& outcome) override;
    void OnCopyMade(const char* officePath, const char* copyPath,
                    const kwdll::CopyFacts& facts) override;

  private:
    RecordGuard& record_;
    // The copy made of the file the walk is at, recorded from what the add
    // read: empty when the add made none (an identical copy was there).
    std::string madeFor_;
    kwdll::CopyFacts made_;
};

}  // namespace briefcase_cli
