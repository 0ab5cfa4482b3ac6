/*
 * Wraps a platform stream together with fixed-size copies of its name and mode, which Reopen uses.
 * It also holds the modification stamp and size read at opening and a buffer for one line.
 * openFlag_ and stream_ together tell whether the file is open, and Clear resets both and empties
 * the name. Write and CloseAndDelete also record their results in the library's last status.
 */
#include "briefcase/common/tracked_file.h"

#include <cstdio>
#include <cstring>

#include "briefcase/common/library_state.h"
#include "briefcase/common/status_codes.h"
#include "platform/directory.h"

namespace kwdll {

namespace {

// Copies a text into a fixed field; false when it does not fit.
bool CopyField(char* field, size_t capacity, std::string_view text) noexcept {
    // The text must leave room for the NUL, so a field of 8 holds 7 characters. An embedded NUL is
    // refused because it would cut the name when it is read back as a C string.
    if (text.size() >= capacity || text.find('\0') != std::string_view::npos) return false;
    std::memcpy(field, text.data(), text.size());
    field[text.size()] = '\0';
    return true;
}

}  // namespace

TrackedFile::TrackedFile() noexcept {
    Clear();
}

TrackedFile::~TrackedFile() {
    if (openFlag_ != 0 && stream_) stream_->Close();
}

void TrackedFile::Clear() noexcept {
    openFlag_ = 0;
    name_[0] = '\0';
    stream_.reset();
}

Status TrackedFile::Open(std::string_view path, std::string_view mode, platform::Links links) {
    // A path or mode that does not fit its field is refused like a file that
    // cannot be opened: nothing is cut.
    char name[kNameCapacity];
    char modeText[kModeCapacity];
    // Both texts are checked before anything is opened, so a refusal leaves no stream behind.
    if (!CopyField(name, sizeof name, path) || !CopyField(modeText, sizeof modeText, mode)) {
        Clear();
        return Status::kBadFileName;
    }
    stream_ = platform::Stream::Open(path, mode, nullptr, links);
    if (!stream_) {
        Clear();
        return Status::kBadFileName;
    }
    openFlag_ = 1;
    // The name is stored only after the open succeeds; every failure path clears it instead.
    std::memcpy(name_, name, sizeof name);

    platform::PackedDateTime stamp;
    // When the stamp cannot be read, modified_ keeps its earlier value, because Clear does not
    // reset it.
    if (stream_->GetDateTime(stamp) == platform::DosError::kNone) {
        modified_ = stamp;
    }
    size_ = stream_->Size();

    std::memcpy(mode_, modeText, sizeof modeText);
    return Status::kSuccess;
}

Status TrackedFile::Reopen() {
    if (openFlag_ != 0 && stream_) stream_->Close();
    // The name and mode are those kept by the last successful Open, and the links argument keeps
    // its default here.
    stream_ = platform::Stream::Open(name_, mode_);
    if (!stream_) {
        Clear();
        return Status::kBadFileName;
    }
    openFlag_ = 1;
    return Status::kSuccess;
}

Status TrackedFile::Close() {
    // A second Close returns kFileNotOpen.
    if (openFlag_ == 0) return Status::kFileNotOpen;
    if (stream_) stream_->Close();
    stream_.reset();
    openFlag_ = 0;
    return Status::kSuccess;
}

Status TrackedFile::ReadLine() {
    if (openFlag_ == 0 || !stream_) return Status::kFileNotOpen;
    // Read into a scratch line first: at end of file the buffer keeps the
    // previous line.
    char piece[kLineCapacity];
    size_t stored = 0;
    // At most kLineCapacity-1 characters are read, leaving room for the NUL. A newline ends the
    // line and is kept, and a longer line arrives in pieces over several calls.
    while (stored < kLineCapacity - 1) {
        const int c = stream_->GetChar();
        if (c < 0) break;
        piece[stored++] = static_cast<char>(c);
        if (c == '\n') break;
    }
    // A stream error discards any partial piece and is reported as end of file.
    if (stream_->HasError()) return Status::kAtEndOfFile;
    if (stored == 0) return Status::kAtEndOfFile;
    std::memcpy(line_, piece, stored);
    line_[stored] = '\0';
    return Status::kSuccess;
}

Status TrackedFile::Write(const void* block, uint16_t length) {
    const bool whole = stream_ && stream_->Write(block, length) == length;
    // The count of whole blocks written, kept in the last status as it is.
    SetLastStatus(static_cast<Status>(whole ? 1 : 0));
    return whole ? Status::kSuccess : Status::kErrorWriting;
}

Outcome TrackedFile::Delete() {
    // The stream is closed even when openFlag_ is 0, before the file is removed.
    if (stream_) stream_->Close();
    stream_.reset();
    Outcome outcome;
    // When no name was ever stored, this fails without touching the file system.
    if (name_[0] == '\0') {
        outcome = Status::kFailure;
    } else if (const platform::DosError error = platform::DeleteFile(name_);
               error != platform::DosError::kNone) {
        outcome = {Status::kFailure, platform::CauseOf(error)};
    }
    // The object is cleared whatever the outcome.
    Clear();
    return outcome;
}

Status TrackedFile::CloseAndDelete() {
    const Status deleted = Delete().status;
    SetLastStatus(deleted);
    return deleted;
}

// Returns 1 when the path can be opened for reading as text and 0 otherwise; nothing is kept open.
uint16_t TrackedFile::Exists(std::string_view path) {
    std::unique_ptr<platform::Stream> stream = platform::Stream::Open(path, "rt");
    if (!stream) return 0;
    stream->Close();
    return 1;
}

uint16_t TrackedFile::Exists(const platform::ResolvedPath& path) {
    std::unique_ptr<platform::Stream> stream = platform::Stream::OpenResolved(path, "rt");
    if (!stream) return 0;
    stream->Close();
    return 1;
}

}  // namespace kwdll
