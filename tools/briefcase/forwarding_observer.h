// The base of the program's observers that sit in front of another: while one
// lives it is the library's observer, and every event it does not handle
// itself goes on to the observer it replaced, so that observers stack (a
// command's recorder in front of its journal in front of its progress line).
#pragma once

#include <cstdint>

#include "briefcase/common/progress_observer.h"

namespace briefcase_cli {

class ForwardingObserver : public kwdll::ProgressObserver {
  public:
    ForwardingObserver(const ForwardingObserver&) = delete;
    ForwardingObserver& operator=(const ForwardingObserver&) = delete;

    // A class that overrides an event calls these to pass it on.
    void OnFileBytes(const char* path, uint64_t done, uint64_t total) override;
    void OnTreeFile(const char* officePath, uint64_t size, const kwdll::Outcome& outcome) override;
    void OnSkippedDirectory(const char* path, const platform::Cause& cause) override;
    void OnUnnamableEntry(const char* directory, const char* hostName) override;
    void OnReservedEntry(const char* directory, const char* name) override;
    // With no observer behind it, a new file may be made.
    bool OnNewFile(const char* written, const char* target) override;
    void OnNewFileEnded(const char* written) override;
    void OnCopyMade(const char* officePath, const char* copyPath,
                    const kwdll::CopyFacts& facts) override;

  protected:
    // Installs this as the library's observer; the destructor puts back the
    // one it replaced. Observers are installed and removed in nested order.
    ForwardingObserver();
    ~ForwardingObserver() override;

  private:
    kwdll::ProgressObserver* previous_;
};

}  // namespace briefcase_cli
