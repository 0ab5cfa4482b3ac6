// Directories a library walk left out (unreadable, or too deep for a 255-
// character path), gathered while a command runs and then named on standard
// error with the reason, so that an incomplete count or report never passes
// for a whole one.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "briefcase/common/progress_observer.h"

namespace briefcase_cli {

class SkippedDirectories final : public kwdll::ProgressObserver {
  public:
    // Installs itself as the library's observer until destroyed.
    SkippedDirectories();
    ~SkippedDirectories() override;
    SkippedDirectories(const SkippedDirectories&) = delete;
    SkippedDirectories& operator=(const SkippedDirectories&) = delete;

    void OnSkippedDirectory(const char* path, const platform::Cause& cause) override;

    // Prints one line per directory ("briefcase: PATH: left out: REASON");
    // the number of directories.
    size_t Report() const;

  private:
    kwdll::ProgressObserver* previous_;
    std::set<std::string> seen_;
    std::vector<std::string> lines_;
};

}  // namespace briefcase_cli
