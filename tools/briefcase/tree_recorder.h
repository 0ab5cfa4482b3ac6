// Records for sync every file a tree walk puts into the briefcase (or finds
// there identical), while it lives, from what the add that made the copy read
// where it made one. It passes every event on to the observer that was set
// before it, so the walk's progress display keeps working.
#pragma once

#include "copy_recording.h"
#include "record_guard.h"

namespace briefcase_cli {

class TreeRecorder final : public CopyFactsCatcher {
  public:
    explicit TreeRecorder(RecordGuard& record) : record_(record) {}

    void OnTreeFile(const char* officePath, uint64_t size, const kwdll::Outcome& outcome) override;

  private:
    RecordGuard& record_;
};

}  // namespace briefcase_cli
