// Names in the sync record's write journal every new file the library's copies
// make while it lives (add, add-tree, return), so that what a killed command
// left half-written is known to the next one. It passes every event on to the
// observer that was set before it.
#pragma once

#include "forwarding_observer.h"
#include "record_guard.h"

namespace briefcase_cli {

class JournalWatch final : public ForwardingObserver {
  public:
    explicit JournalWatch(RecordGuard& record) : record_(record) {}

    bool OnNewFile(const char* written, const char* target) override;
    void OnNewFileEnded(const char* written) override;

  private:
    RecordGuard& record_;
};

}  // namespace briefcase_cli
