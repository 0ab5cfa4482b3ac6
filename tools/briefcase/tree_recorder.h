// Records for sync every file a tree walk puts into the briefcase (or finds
// there identical), while it lives. It passes every event on to the observer
// that was set before it, so the walk's progress display keeps working.
#pragma once

#include <string>

#include "briefcase/progress_observer.h"
#include "record_guard.h"

namespace briefcase_cli {

class TreeRecorder final : public kwdll::ProgressObserver {
  public:
    explicit TreeRecorder(RecordGuard& record);
    ~TreeRecorder() override;
    TreeRecorder(const TreeRecorder&) = delete;
    TreeRecorder& operator=(const TreeRecorder&) = delete;

    void OnFileBytes(const char* path, uint64_t done, uint64_t total) override;
    void OnTreeFile(const char* officePath, uint64_t size, const kwdll::Outcome& outcome) override;
    void OnSkippedDirectory(const char* path, const platform::Cause& cause) override;
    void OnUnnamableEntry(const char* directory, const char* hostName) override;
    bool OnNewFile(const char* written, const char* target) override;
    void OnNewFileEnded(const char* written) override;
    void OnReservedEntry(const char* directory, const char* name) override;
    void OnCopyMade(const char* officePath, const char* copyPath,
                    const kwdll::CopyFacts& facts) override;

  private:
    RecordGuard& record_;
    kwdll::ProgressObserver* previous_;
    // The copy made of the file the walk is at, recorded from what the add
    // read: empty when the add made none (an identical copy was there).
    std::string madeFor_;
    kwdll::CopyFacts made_;
};

}  // namespace briefcase_cli
