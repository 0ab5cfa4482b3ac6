#include "tree_recorder.h"

#include "briefcase/status_codes.h"

namespace briefcase_cli {

TreeRecorder::TreeRecorder(RecordGuard& record)
    : record_(record), previous_(kwdll::SetProgressObserver(this)) {}

TreeRecorder::~TreeRecorder() {
    kwdll::SetProgressObserver(previous_);
}

void TreeRecorder::OnFileBytes(const char* path, uint64_t done, uint64_t total) {
    if (previous_ != nullptr) previous_->OnFileBytes(path, done, total);
}

void TreeRecorder::OnTreeFile(const char* officePath, uint64_t size,
                              const kwdll::Outcome& outcome) {
    const bool made = !madeFor_.empty() && madeFor_ == officePath;
    madeFor_.clear();
    if (outcome.status == kwdll::Status::Success || outcome.status == kwdll::Status::Identical) {
        record_.Added(officePath, true,
                      made && outcome.status == kwdll::Status::Success ? &made_ : nullptr);
    }
    if (previous_ != nullptr) previous_->OnTreeFile(officePath, size, outcome);
}

void TreeRecorder::OnSkippedDirectory(const char* path, const platform::Cause& cause) {
    if (previous_ != nullptr) previous_->OnSkippedDirectory(path, cause);
}

void TreeRecorder::OnUnnamableEntry(const char* directory, const char* hostName) {
    if (previous_ != nullptr) previous_->OnUnnamableEntry(directory, hostName);
}

bool TreeRecorder::OnNewFile(const char* written, const char* target) {
    return previous_ == nullptr || previous_->OnNewFile(written, target);
}

void TreeRecorder::OnNewFileEnded(const char* written) {
    if (previous_ != nullptr) previous_->OnNewFileEnded(written);
}

void TreeRecorder::OnReservedEntry(const char* directory, const char* name) {
    if (previous_ != nullptr) previous_->OnReservedEntry(directory, name);
}

}  // namespace briefcase_cli

namespace briefcase_cli {

void TreeRecorder::OnCopyMade(const char* officePath, const char* copyPath,
                              const kwdll::CopyFacts& facts) {
    madeFor_ = officePath;
    made_ = facts;
    if (previous_ != nullptr) previous_->OnCopyMade(officePath, copyPath, facts);
}

}  // namespace briefcase_cli
