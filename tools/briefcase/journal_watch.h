// Names in the sync record's write journal every new file the library's copies
// make while it lives (add, add-tree, return), so that what a killed command
// left half-written is known to the next one. It passes every event on to the
// observer that was set before it.
#pragma once

#include "briefcase/progress_observer.h"
#include "record_guard.h"

namespace briefcase_cli {

class JournalWatch final : public kwdll::ProgressObserver {
  public:
    explicit JournalWatch(RecordGuard& record);
    ~JournalWatch() override;
    JournalWatch(const JournalWatch&) = delete;
    JournalWatch& operator=(const JournalWatch&) = delete;

    bool OnNewFile(const char* written, const char* target) override;
    void OnNewFileEnded(const char* written) override;
    void OnFileBytes(const char* path, uint64_t done, uint64_t total) override;
    void OnTreeFile(const char* officePath, uint64_t size, const kwdll::Outcome& outcome) override;
    void OnSkippedDirectory(const char* path, const platform::Cause& cause) override;
    void OnUnnamableEntry(const char* directory, const char* hostName) override;
    void OnReservedEntry(const char* directory, const char* name) override;

  private:
    RecordGuard& record_;
    kwdll::ProgressObserver* previous_;
};

}  // namespace briefcase_cli
