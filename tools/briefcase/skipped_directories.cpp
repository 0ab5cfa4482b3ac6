#include "skipped_directories.h"

#include <cstdio>
#include <vector>

#include "failure_reason.h"

namespace briefcase_cli {

std::string SkippedDirectoryReason(const std::string& path, platform::DosError dosError) {
    if (dosError == platform::DosError::kNone) return "path longer than 255 characters";
    std::string reason = DirectoryProblem(path);
    if (reason.empty())
        reason = "cannot be entered (DOS error " +
                 std::to_string(platform::DosErrorNumber(dosError)) + ")";
    return reason;
}

SkippedDirectories::SkippedDirectories() : previous_(kwdll::SetProgressObserver(this)) {}

SkippedDirectories::~SkippedDirectories() {
    kwdll::SetProgressObserver(previous_);
}

void SkippedDirectories::OnSkippedDirectory(const char* path, platform::DosError dosError) {
    // The walks of one command may pass the same directory more than once.
    if (!seen_.insert(path).second) return;
    lines_.push_back(std::string(path) + ": left out: " + SkippedDirectoryReason(path, dosError));
}

size_t SkippedDirectories::Report() const {
    for (const std::string& line : lines_) std::fprintf(stderr, "briefcase: %s\n", line.c_str());
    return lines_.size();
}

}  // namespace briefcase_cli
