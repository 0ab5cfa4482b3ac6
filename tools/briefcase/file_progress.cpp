#include "file_progress.h"

#include <cstdio>

#include "platform/native_file.h"

namespace briefcase_cli {

FileProgress::FileProgress(std::initializer_list<const char*> passes)
    : passes_(passes),
      enabled_(platform::NativeIsTerminal(platform::FileHandle::StandardError())),
      previous_(kwdll::SetProgressObserver(this)) {}

FileProgress::~FileProgress() {
    EndFile();
    kwdll::SetProgressObserver(previous_);
}

void FileProgress::OnFileBytes(const char* path, uint64_t done, uint64_t total) {
    if (!enabled_ || total < kMinimumSize) return;
    // A pass starts over at the beginning of the file.
    if (done < lastDone_ && pass_ + 1 < passes_.size()) {
        ++pass_;
        lastPercent_ = -1;
    }
    lastDone_ = done;
    const int percent = static_cast<int>(done >= total ? 100 : done * 100 / total);
    if (percent == lastPercent_) return;
    lastPercent_ = percent;
    drawn_ = true;
    std::fprintf(stderr, "\r\033[K%s %s: %llu of %llu bytes (%d%%)", passes_[pass_], path,
                 static_cast<unsigned long long>(done), static_cast<unsigned long long>(total),
                 percent);
    std::fflush(stderr);
}

void FileProgress::EndFile() {
    if (drawn_) std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
    drawn_ = false;
    pass_ = 0;
    lastDone_ = 0;
    lastPercent_ = -1;
}

}  // namespace briefcase_cli
