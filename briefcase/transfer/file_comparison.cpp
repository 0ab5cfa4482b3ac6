// CompareFiles and TrackedFile::CompareContents: how an office file and its
// briefcase copy relate, by date, time, size and finally bytes.
#include <cstdio>
#include <cstring>
#include <memory>

#include "briefcase/common/library_state.h"
#include "briefcase/common/outcome.h"
#include "briefcase/common/path_text.h"
#include "briefcase/common/progress_observer.h"
#include "briefcase/common/status_codes.h"
#include "briefcase/common/tracked_file.h"
#include "briefcase/transfer/file_transfer.h"
#include "briefcase/transfer/newer_side.h"
#include "platform/cause.h"
#include "platform/stream.h"

namespace kwdll {

namespace {

// The bytes read, or -1 when the read failed.
int64_t ReadBlock(platform::Stream& stream, std::span<uint8_t, kTransferBufferSize> buffer) {
    return stream.ReadDirect(buffer.data(), buffer.size());
}

// A file the comparison could not open, with why: a path too long for DOS
// is refused before the system is asked.
Outcome Unopenable(Status status, std::string_view path) noexcept {
    if (path.size() > kMaxPathLength)
        return {status, {platform::DosError::kPathNotFound, 0, platform::Refusal::kPathTooLong}};
    return FailedWith(status);
}

}  // namespace

Outcome CompareFiles(const Briefcase& /*handle*/, std::string_view firstPath,
                     std::string_view secondPath) {
    TrackedFile first;
    TrackedFile second;
    platform::ClearLastCause();
    if (first.Open(firstPath, "rb") != Status::kSuccess)
        return Unopenable(Status::kFirstUnopenable, firstPath);
    first.Close();
    platform::ClearLastCause();
    if (second.Open(secondPath, "rb") != Status::kSuccess)
        return Unopenable(Status::kSecondUnopenable, secondPath);
    second.Close();

    switch (CompareStamps(first.Modified(), second.Modified())) {
        case NewerSide::kFirst:
            return Status::kOfficeNewer;
        case NewerSide::kSecond:
            return Status::kBriefcaseNewer;
        case NewerSide::kNeither:
            break;
    }

    if (first.Size() != second.Size()) return Status::kDifferentSizes;

    if (first.Reopen() != Status::kSuccess) return Status::kDifferentContents;
    const Status contents = first.CompareContents(secondPath);
    first.Close();
    return contents == Status::kSuccess ? Status::kIdentical : Status::kDifferentContents;
}

Status TrackedFile::CompareContents(std::string_view otherPath) {
    return CompareWith(platform::Stream::Open(otherPath, "rb"));
}

Status TrackedFile::CompareContents(const platform::ResolvedPath& other) {
    return CompareWith(platform::Stream::OpenResolved(other, "rb"));
}

Status TrackedFile::CompareWith(std::unique_ptr<platform::Stream> other) {
    if (!other) return Status::kBadFileName;

    // A closed tracked file is opened by its recorded name for this call only.
    std::unique_ptr<platform::Stream> ownStream;
    platform::Stream* stream = openFlag_ != 0 ? stream_.get() : nullptr;
    if (stream == nullptr) {
        ownStream = platform::Stream::Open(name_, "rb");
        if (!ownStream) {
            other->Close();
            return Status::kBadFileName;
        }
        stream = ownStream.get();
    }

    const int64_t position = stream->Tell();
    stream->Seek(0, SEEK_SET);

    auto mine = TransferBuffer(0);
    auto theirs = TransferBuffer(1);
    ProgressObserver* observer = GetProgressObserver();
    const uint64_t total = size_ > 0 ? static_cast<uint64_t>(size_) : 0;
    uint64_t done = 0;
    bool same = true;
    for (;;) {
        // A failed read is never taken for the end of a file: files that
        // cannot be read whole are not known to be the same.
        const int64_t mineRead = ReadBlock(*stream, mine);
        const int64_t theirRead = ReadBlock(*other, theirs);
        if (mineRead < 0 || theirRead < 0 || mineRead != theirRead) {
            same = false;
            break;
        }
        const size_t mineCount = static_cast<size_t>(mineRead);
        if (mineCount == 0) break;
        if (std::memcmp(mine.data(), theirs.data(), mineCount) != 0) {
            same = false;
            break;
        }
        if (observer != nullptr) {
            done += mineCount;
            observer->OnFileBytes(name_, done, total);
        }
        // Both stopped short, at the same byte: both ended there.
        if (mineCount < mine.size()) break;
    }

    other->Close();
    if (ownStream) {
        ownStream->Close();  // opened for this call: no position to give back
    } else {
        stream->Seek(position, SEEK_SET);
    }
    return same ? Status::kSuccess : Status::kNotIdentical;
}

}  // namespace kwdll
