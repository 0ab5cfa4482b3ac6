// TrackedFile::CopyTo: a block copy straight between the two files that ends by
// giving the target the source's packed date and time. The copy is written
// beside the target and takes its place only once it is whole and stamped.
#include <memory>
#include <optional>

#include "briefcase/library_state.h"
#include "briefcase/outcome.h"
#include "briefcase/progress_observer.h"
#include "briefcase/status_codes.h"
#include "briefcase/tracked_file.h"
#include "platform/cause.h"
#include "platform/dos_error.h"
#include "platform/drives.h"
#include "platform/fat_names.h"
#include "platform/held_directory.h"
#include "platform/replacement.h"
#include "platform/stream.h"

namespace kwdll {

namespace {
// Code 20 reports a write that failed outright (the text of the code is older
// than this use of it).
constexpr Status kWriteFailed = Status::InsufficientMemory;

// The owner's write bit is the DOS read-only attribute, which a copy does not
// carry: like any new file it can be replaced and removed again.
constexpr uint32_t kOwnerWrite = 0200;
// Rights for a copy whose source's rights cannot be read: its owner's only.
constexpr uint32_t kPrivateRights = 0600;
}  // namespace

Outcome TrackedFile::CopyTo(std::string_view targetPath) {
    // The source is opened by name, so this object's own stream (if any) is
    // neither used nor moved. An unopenable source leaves the target alone.
    platform::ClearLastCause();
    std::unique_ptr<platform::Stream> source = platform::Stream::Open(name_, "rb");
    if (!source) return FailedWith(Status::BadFileName);
    const std::optional<platform::ResolvedPath> target = platform::ResolvePath(targetPath);
    const Outcome outcome = target ? CopyStream(*source, *target) : FailedWith(Status::BadFileName);
    source->Close();
    return outcome;
}

Outcome TrackedFile::CopyTo(const platform::ResolvedPath& target, Rights rights) {
    platform::ClearLastCause();
    std::unique_ptr<platform::Stream> source = platform::Stream::Open(name_, "rb");
    if (!source) return FailedWith(Status::BadFileName);
    const Outcome outcome = CopyStream(*source, target, rights);
    source->Close();
    return outcome;
}

Outcome TrackedFile::CopyOpenTo(const platform::ResolvedPath& target) {
    if (openFlag_ == 0 || !stream_) return Status::BadFileName;
    platform::ClearLastCause();
    return CopyStream(*stream_, target);
}

namespace {

// Passes a replacement's new files on to the progress observer as DOS paths.
class ObservedNewFiles final : public platform::NewFileWatcher {
  public:
    ObservedNewFiles(ProgressObserver& observer, const std::string& target)
        : observer_(observer), target_(target), folder_(target.substr(0, target.rfind('\\') + 1)) {}
    bool Starting(const std::string& name) override {
        return observer_.OnNewFile((folder_ + name).c_str(), target_.c_str());
    }
    void Finished(const std::string& name) override {
        observer_.OnNewFileEnded((folder_ + name).c_str());
    }

  private:
    ProgressObserver& observer_;
    const std::string& target_;
    std::string folder_;
};

}  // namespace

namespace {

// The bits a copy that keeps its target's rights gets.
uint32_t KeptRights(platform::Stream& source, const char* sourceName,
                    const platform::ResolvedPath& target) {
    if (!target.lastMissing) {
        std::unique_ptr<platform::Stream> existing = platform::Stream::Open(target.dos, "rb");
        uint32_t own = 0;
        if (existing && existing->GetAccessRights(own)) return own;
    }
    uint32_t rights = kPrivateRights;
    if (platform::OnFatFileSystem(sourceName)) {
        rights = 0666;  // a FAT mount's blanket bits say nothing of the file
    } else {
        source.GetAccessRights(rights);
    }
    return (rights & ~platform::CreationMask()) | kOwnerWrite;
}

}  // namespace

Outcome TrackedFile::CopyStream(platform::Stream& source, const platform::ResolvedPath& target,
                                Rights rightsRule) {
    // Never onto itself (a hard link, a link inside the drive): the new file
    // would replace the only one there is with what was read of it.
    platform::FileIdentity from;
    platform::FileIdentity to;
    if (!target.lastMissing && source.GetIdentity(from) && platform::IdentityOf(target, to) &&
        from == to)
        return {Status::BadFileName,
                {platform::DosError::kAccessDenied, 0, platform::Refusal::kSameFile}};

    ProgressObserver* observer = GetProgressObserver();
    std::optional<ObservedNewFiles> watcher;
    if (observer != nullptr) watcher.emplace(*observer, target.dos);
    std::unique_ptr<platform::Replacement> replacement =
        platform::Replacement::Begin(target, nullptr, watcher ? &*watcher : nullptr);
    if (!replacement) return FailedWith(Status::BadFileName);
    const Outcome copied = CopyBlocks(source, replacement->File());
    if (!copied.Succeeded()) return copied;  // the new file goes, the target stays

    uint32_t rights = kPrivateRights;
    if (rightsRule == Rights::kKeepTarget) {
        rights = KeptRights(source, name_, target);
    } else {
        source.GetAccessRights(rights);
        rights |= kOwnerWrite;
    }
    const platform::DosError committed = replacement->Commit(rights);
    if (committed == platform::DosError::kNone) return Status::Success;
    return FailedWith(committed == platform::DosError::kFileExists ? Status::BadFileName
                                                                   : kWriteFailed);
}

Outcome TrackedFile::CopyBlocks(platform::Stream& source, platform::Stream& target) {
    auto buffer = TransferBuffer(0);
    ProgressObserver* observer = GetProgressObserver();
    const uint64_t total = size_ > 0 ? static_cast<uint64_t>(size_) : 0;
    uint64_t done = 0;
    for (;;) {
        // A failed read is a failed copy, never the end of the file.
        const int64_t count = source.ReadDirect(buffer.data(), buffer.size());
        if (count < 0) return FailedWith(Status::BadFileName);
        if (count == 0) break;
        const int64_t written = target.WriteDirect(buffer.data(), static_cast<size_t>(count));
        if (written < 0) return FailedWith(kWriteFailed);
        if (written < count) return FailedWith(Status::NoAccessToTarget);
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
    if (source.GetDateTime(stamp) == platform::DosError::kNone) target.SetDateTime(stamp);
    return Status::Success;
}

}  // namespace kwdll
