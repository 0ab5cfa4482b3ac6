#include "file_progress.h"

namespace briefcase_cli {

FileProgress::FileProgress(std::initializer_list<const char*> passes)
    : passes_(passes),
      style_(tools::ChooseProgressStyle(false, false)),
      previous_(kwdll::SetProgressObserver(this)) {}

FileProgress::~FileProgress() {
    EndFile();
    kwdll::SetProgressObserver(previous_);
}

void FileProgress::OnFileBytes(const char* path, uint64_t done, uint64_t total) {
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

ByteFeed::ByteFeed(OnBytes onBytes)
    : onBytes_(std::move(onBytes)), previous_(kwdll::SetProgressObserver(this)) {}

ByteFeed::~ByteFeed() {
    kwdll::SetProgressObserver(previous_);
}

void ByteFeed::OnFileBytes(const char* path, uint64_t done, uint64_t total) {
    onBytes_(path, done, total);
    if (previous_ != nullptr) previous_->OnFileBytes(path, done, total);
}

void ByteFeed::OnTreeFile(const char* officePath, uint64_t size, const kwdll::Outcome& outcome) {
    if (previous_ != nullptr) previous_->OnTreeFile(officePath, size, outcome);
}

void ByteFeed::OnSkippedDirectory(const char* path, const platform::Cause& cause) {
    if (previous_ != nullptr) previous_->OnSkippedDirectory(path, cause);
}

void ByteFeed::OnUnnamableEntry(const char* directory, const char* hostName) {
    if (previous_ != nullptr) previous_->OnUnnamableEntry(directory, hostName);
}

void ByteFeed::OnReservedEntry(const char* directory, const char* name) {
    if (previous_ != nullptr) previous_->OnReservedEntry(directory, name);
}

bool ByteFeed::OnNewFile(const char* written, const char* target) {
    return previous_ == nullptr || previous_->OnNewFile(written, target);
}

void ByteFeed::OnNewFileEnded(const char* written) {
    if (previous_ != nullptr) previous_->OnNewFileEnded(written);
}

void ByteFeed::OnCopyMade(const char* officePath, const char* copyPath,
                          const kwdll::CopyFacts& facts) {
    if (previous_ != nullptr) previous_->OnCopyMade(officePath, copyPath, facts);
}

}  // namespace briefcase_cli
