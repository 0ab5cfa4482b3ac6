// TrackedFile::CopyTo: a block copy straight between the two files that ends by
// giving the target the source's packed date and time.
#include <memory>

#include "briefcase/library_state.h"
#include "briefcase/progress_observer.h"
#include "briefcase/status_codes.h"
#include "briefcase/tracked_file.h"
#include "platform/stream.h"

namespace kwdll {

namespace {
// Code 20 reports a write that failed outright (the text of the code is older
// than this use of it).
constexpr uint16_t kStatusWriteFailed = kStatusInsufficientMemory;
}  // namespace

uint16_t TrackedFile::CopyTo(std::string_view targetPath) {
    // The source is opened by name, so this object's own stream (if any) is
    // neither used nor moved. An unopenable source leaves the target alone.
    std::unique_ptr<platform::Stream> source = platform::Stream::Open(name_, "rb");
    if (!source) return kStatusBadFileName;
    std::unique_ptr<platform::Stream> target = platform::Stream::Open(targetPath, "w+b");
    if (!target) {
        source->Close();
        return kStatusBadFileName;
    }
    const uint16_t status = CopyBlocks(*source, *target);
    source->Close();
    return status;
}

uint16_t TrackedFile::CopyOpenTo(const platform::ResolvedPath& targetPath) {
    if (openFlag_ == 0 || !stream_) return kStatusBadFileName;
    std::unique_ptr<platform::Stream> target = platform::Stream::OpenResolved(targetPath, "w+b");
    if (!target) return kStatusBadFileName;
    return CopyBlocks(*stream_, *target);
}

uint16_t TrackedFile::CopyBlocks(platform::Stream& source, platform::Stream& target) {
    auto buffer = TransferBuffer(0);
    ProgressObserver* observer = GetProgressObserver();
    const uint64_t total = size_ > 0 ? static_cast<uint64_t>(size_) : 0;
    uint64_t done = 0;
    for (;;) {
        // A failed read ends the copy like the end of the file; the callers'
        // verification then finds the shorter target.
        const int64_t count = source.ReadDirect(buffer.data(), buffer.size());
        if (count <= 0) break;
        const int64_t written = target.WriteDirect(buffer.data(), static_cast<size_t>(count));
        if (written < 0) {
            target.Close();
            return kStatusWriteFailed;
        }
        if (written < count) {
            target.Close();
            return kStatusNoAccessToTarget;
        }
        if (observer != nullptr) {
            done += static_cast<uint64_t>(count);
            observer->OnFileBytes(name_, done, total);
        }
        // A direct read stops short only at the end of the file: no need to
        // ask again for the nothing that follows.
        if (static_cast<size_t>(count) < buffer.size()) break;
    }

    // Every byte went to the file directly, so nothing is written after the
    // stamp and it stays as set. Failures to read or set it are not reported.
    platform::PackedDateTime stamp;
    if (source.GetDateTime(stamp) == 0) target.SetDateTime(stamp);
    target.Close();
    return kStatusSuccess;
}

}  // namespace kwdll
