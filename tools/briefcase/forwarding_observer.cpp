/*
 * Base for observers that stack. Constructing one installs it as the library's observer and keeps
 * the one it replaced, and destroying it puts that one back, so lifetimes must nest. Each event is
 * passed to the kept observer when there is one; with none, the event is dropped.
 */
#include "forwarding_observer.h"

namespace briefcase_cli {

// SetProgressObserver's result is the observer this one replaces, and every forwarded event goes
// to it.
ForwardingObserver::ForwardingObserver() : previous_(kwdll::SetProgressObserver(this)) {}

ForwardingObserver::~ForwardingObserver() {
    // Restoring previous_ assumes that any observer installed after this one is already gone.
    kwdll::SetProgressObserver(previous_);
}

void ForwardingObserver::OnFileBytes(const char* path, uint64_t done, uint64_t total) {
    if (previous_ != nullptr) previous_->OnFileBytes(path, done, total);
}

void ForwardingObserver::OnTreeFile(const char* officePath, uint64_t size,
                                    const kwdll::Outcome& outcome) {
    if (previous_ != nullptr) previous_->OnTreeFile(officePath, size, outcome);
}

void ForwardingObserver::OnSkippedDirectory(const char* path, const platform::Cause& cause) {
    if (previous_ != nullptr) previous_->OnSkippedDirectory(path, cause);
}

void ForwardingObserver::OnUnnamableEntry(const char* directory, const char* hostName) {
    if (previous_ != nullptr) previous_->OnUnnamableEntry(directory, hostName);
}

void ForwardingObserver::OnReservedEntry(const char* directory, const char* name) {
    if (previous_ != nullptr) previous_->OnReservedEntry(directory, name);
}

// With no observer behind, the new file is allowed. Otherwise the answer of the observers behind
// decides, so a refusal anywhere in the stack stops the file.
bool ForwardingObserver::OnNewFile(const char* written, const char* target) {
    return previous_ == nullptr || previous_->OnNewFile(written, target);
}

void ForwardingObserver::OnNewFileEnded(const char* written) {
    if (previous_ != nullptr) previous_->OnNewFileEnded(written);
}

void ForwardingObserver::OnCopyMade(const char* officePath, const char* copyPath,
                                    const kwdll::CopyFacts& facts) {
    if (previous_ != nullptr) previous_->OnCopyMade(officePath, copyPath, facts);
}

}  // namespace briefcase_cli
