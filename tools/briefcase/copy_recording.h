// Bringing the sync record up to date after a command put a copy into the
// briefcase: both sides' date, time and size, and the copy's hash, become the
// record of it.
#pragma once

#include <string>

#include "briefcase/progress_observer.h"
#include "briefcase/sync/sync_record.h"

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
class CopyFactsCatcher final : public kwdll::ProgressObserver {
  public:
    CopyFactsCatcher();
    ~CopyFactsCatcher() override;
    CopyFactsCatcher(const CopyFactsCatcher&) = delete;
    CopyFactsCatcher& operator=(const CopyFactsCatcher&) = delete;

    // The facts of the copy made of officePath since the last Take, or null.
    const kwdll::CopyFacts* Take(const std::string& officePath);

    void OnFileBytes(const char* path, uint64_t done, uint64_t total) override;
    void OnTreeFile(const char* officePath, uint64_t size, const kwdll::Outcome& outcome) override;
    void OnSkippedDirectory(const char* path, const platform::Cause& cause) override;
    void OnUnnamableEntry(const char* directory, const char* hostName) override;
    void OnReservedEntry(const char* directory, const char* name) override;
    bool OnNewFile(const char* written, const char* target) override;
    void OnNewFileEnded(const char* written) override;
    void OnCopyMade(const char* officePath, const char* copyPath,
                    const kwdll::CopyFacts& facts) override;

  private:
    kwdll::ProgressObserver* previous_;
    std::string madeFor_;  // empty when nothing is kept
    kwdll::CopyFacts made_;
};

}  // namespace briefcase_cli
