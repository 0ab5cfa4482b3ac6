/*
 * Draws a percentage line on standard error, redraws it only when the whole percent changes, and
 * erases it on destruction if anything was drawn.
 */
#include "progress_line.h"

#include <cstdio>

#include "platform/native_file.h"

namespace arcv {

ProgressLine::ProgressLine(std::string label)
    : label_(std::move(label)),
      enabled_(platform::NativeIsTerminal(platform::FileHandle::StandardError())) {}

ProgressLine::~ProgressLine() {
    if (drawn_) std::fputs("\r\033[K", stderr);
}

void ProgressLine::Update(uint64_t done, uint64_t total) {
    if (!enabled_) return;
    // An empty total counts as complete.
    const int percent = total == 0 ? 100 : static_cast<int>(done * 100 / total);
    if (percent == lastPercent_) return;
    lastPercent_ = percent;
    drawn_ = true;
    std::fprintf(stderr, "\r%s %3d%% (%llu of %llu bytes)", label_.c_str(), percent,
                 static_cast<unsigned long long>(done), static_cast<unsigned long long>(total));
    std::fflush(stderr);
}

}  // namespace arcv
