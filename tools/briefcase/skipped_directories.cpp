#include "skipped_directories.h"

#include <cstdio>
#include <vector>

#include "failure_text.h"

namespace briefcase_cli {

SkippedDirectories::SkippedDirectories() : previous_(kwdll::SetProgressObserver(this)) {}

SkippedDirectories::~SkippedDirectories() {
    kwdll::SetProgressObserver(previous_);
}

void SkippedDirectories::OnSkippedDirectory(const char* path, const platform::Cause& cause) {
    // The walks of one command may pass the same directory more than once.
    if (!seen_.insert(path).second) return;
    lines_.push_back(std::string(path) + ": left out: " + SkippedDirectoryReason(cause));
}

size_t SkippedDirectories::Report() const {
    for (const std::string& line : lines_) std::fprintf(stderr, "briefcase: %s\n", line.c_str());
    return lines_.size();
}

}  // namespace briefcase_cli
