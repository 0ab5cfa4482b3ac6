#include "tree_recorder.h"

#include "briefcase/common/status_codes.h"

namespace briefcase_cli {

void TreeRecorder::OnTreeFile(const char* officePath, uint64_t size,
                              const kwdll::Outcome& outcome) {
    // The copy made of this file, if the add made one (none where an
    // identical copy was there).
    const kwdll::CopyFacts* made = Take(officePath);
    if (outcome.status == kwdll::Status::kSuccess || outcome.status == kwdll::Status::kIdentical) {
        record_.Added(
            officePath, true,
            made != nullptr && outcome.status == kwdll::Status::kSuccess ? made : nullptr);
    }
    ForwardingObserver::OnTreeFile(officePath, size, outcome);
}

}  // namespace briefcase_cli
