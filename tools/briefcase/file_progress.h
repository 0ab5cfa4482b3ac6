// Progress of one large file being copied or verified, drawn on standard
// error while the command runs, and only when standard error is a terminal.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "briefcase/progress_observer.h"

namespace briefcase_cli {

class FileProgress : public kwdll::ProgressObserver {
  public:
    // passes: what each successive pass over a file is called ("copying",
    // "verifying"). Installs itself as the library's observer.
    explicit FileProgress(std::initializer_list<const char*> passes);
    ~FileProgress() override;
    FileProgress(const FileProgress&) = delete;
    FileProgress& operator=(const FileProgress&) = delete;

    void OnFileBytes(const char* path, uint64_t done, uint64_t total) override;
    // Clears the line; the next file starts at the first pass again.
    void EndFile();

  private:
    // Files below this size finish too fast for a progress line to help.
    static constexpr uint64_t kMinimumSize = 8u << 20;

    std::vector<const char*> passes_;
    bool enabled_;
    kwdll::ProgressObserver* previous_;
    size_t pass_ = 0;
    uint64_t lastDone_ = 0;
    int lastPercent_ = -1;
    bool drawn_ = false;
};

}  // namespace briefcase_cli
