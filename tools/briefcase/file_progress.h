// The library's progress events turned into the shared progress line
// (tools/progress.h), on standard error.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "briefcase/common/progress_observer.h"
#include "forwarding_observer.h"
#include "tools/progress.h"

namespace briefcase_cli {

// Progress of one large file being copied or verified, while a single-file
// command (add, return, compare) runs, and only when standard error is a
// terminal.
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
    tools::ProgressStyle style_;
    kwdll::ProgressObserver* previous_;
    std::unique_ptr<tools::Progress> line_;
    size_t pass_ = 0;
    uint64_t lastDone_ = 0;
};

// While it lives, hands the byte counts of each file the library reads or
// writes to onBytes, and every event on to the observer it replaced, so that
// it can sit in front of any other (a command's recorder, its list of
// skipped folders).
class ByteFeed final : public ForwardingObserver {
  public:
    using OnBytes = std::function<void(const char* path, uint64_t done, uint64_t total)>;
    explicit ByteFeed(OnBytes onBytes) : onBytes_(std::move(onBytes)) {}

    void OnFileBytes(const char* path, uint64_t done, uint64_t total) override;

  private:
    OnBytes onBytes_;
};

}  // namespace briefcase_cli
