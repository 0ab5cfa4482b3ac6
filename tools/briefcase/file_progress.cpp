/*
 * FileProgress shows one progress line per large file while it is the library's observer. A fall
 * in the byte count moves the line to the next pass name, and EndFile resets it for the next file.
 * ByteFeed hands each byte count to a callback and then to the observer behind it.
 */
#include "file_progress.h"

namespace briefcase_cli {

// previous_ keeps the observer replaced here, so that the destructor can put it back.
FileProgress::FileProgress(std::initializer_list<const char*> passes)
    : passes_(passes),
      style_(tools::ChooseProgressStyle(false, false)),
      previous_(kwdll::SetProgressObserver(this)) {}

// The line is cleared before the previous observer returns.
FileProgress::~FileProgress() {
    EndFile();
    kwdll::SetProgressObserver(previous_);
}

void FileProgress::OnFileBytes(const char* path, uint64_t done, uint64_t total) {
    // With no progress style, or a file under kMinimumSize (8 << 20 = 8388608 bytes), nothing is
    // shown.
    if (style_ == tools::ProgressStyle::kNone || total < kMinimumSize) return;
    // A pass starts over at the beginning of the file.
    if (line_ != nullptr && done < lastDone_ && pass_ + 1 < passes_.size()) {
        ++pass_;
        line_.reset();
    }
    lastDone_ = done;
    if (line_ == nullptr) {
        line_ = std::make_unique<tools::Progress>(std::string(passes_[pass_]) + " " + path, style_);
        line_->SetTotals(std::nullopt, total);
    }
    line_->SetBytes(done);
    line_->Update();
}

void FileProgress::EndFile() {
    line_.reset();
    pass_ = 0;
    lastDone_ = 0;
}

void ByteFeed::OnFileBytes(const char* path, uint64_t done, uint64_t total) {
    onBytes_(path, done, total);
    ForwardingObserver::OnFileBytes(path, done, total);
}

}  // namespace briefcase_cli
