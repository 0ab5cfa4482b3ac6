#include "tree_recorder.h"

#include "briefcase/status_codes.h"

namespace briefcase_cli {

void TreeRecorder::OnTreeFile(const char* officePath, uint64_t size,
                              const kwdll::Outcome& outcome) {
    const bool made = !madeFor_.empty() && madeFor_ == officePath;
    madeFor_.clear();
    if (outcome.status == kwdll::Status::Success || outcome.status == kwdll::Status::Identical) {
        record_.Added(officePath, true,
                      made && outcome.status == kwdll::Status::Success ? &made_ : nullptr);
    }
    ForwardingObserver::OnTreeFile(officePath, size, outcome);
}

void TreeRecorder::OnCopyMade(const char* officePath, const char* copyPath,
                              const kwdll::CopyFacts& facts) {
    madeFor_ = officePath;
    made_ = facts;
    ForwardingObserver::OnCopyMade(officePath, copyPath, facts);
}

}  // namespace briefcase_cli
