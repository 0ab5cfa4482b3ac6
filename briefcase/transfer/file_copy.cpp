// TrackedFile::CopyTo: a block copy straight between the two files that ends by
// giving the target the source's packed date and time. The copy is written
// beside the target and takes its place only once it is whole and stamped.
#include <xxhash.h>

#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "briefcase/common/library_state.h"
#include "briefcase/common/outcome.h"
#include "briefcase/common/progress_observer.h"
#include "briefcase/common/status_codes.h"
#include "briefcase/common/tracked_file.h"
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
constexpr Status kWriteFailed = Status::kInsufficientMemory;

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
    if (!source) return FailedWith(Status::kBadFileName);
    const std::optional<platform::ResolvedPath> target = platform::ResolvePath(targetPath);
    const Outcome outcome =
        target ? CopyStream(*source, *target) : FailedWith(Status::kBadFileName);
    source->Close();
    return outcome;
}

Outcome TrackedFile::CopyTo(const platform::ResolvedPath& target, Rights rights) {
    platform::ClearLastCause();
    std::unique_ptr<platform::Stream> source = platform::Stream::Open(name_, "rb");
    if (!source) return FailedWith(Status::kBadFileName);
    const Outcome outcome = CopyStream(*source, target, rights);
    source->Close();
    return outcome;
}

Outcome TrackedFile::CopyOpenTo(const platform::ResolvedPath& target) {
    if (openFlag_ == 0 || !stream_) return Status::kBadFileName;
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

// A new file begun beside the target, its names passed on to the progress
// observer. The watcher is declared first, so it outlives the replacement
// that tells it the new file is gone.
struct ObservedReplacement {
    std::optional<ObservedNewFiles> watcher;
    std::unique_ptr<platform::Replacement> replacement;

    bool Begin(const platform::ResolvedPath& target) {
        if (ProgressObserver* observer = GetProgressObserver())
            watcher.emplace(*observer, target.dos);
        replacement = platform::Replacement::Begin(target, nullptr, watcher ? &*watcher : nullptr);
        return replacement != nullptr;
    }
};

// A copy refused because its target is its source under another name.
Outcome SameFileRefused() {
    return {Status::kBadFileName,
            {platform::DosError::kAccessDenied, 0, platform::Refusal::kSameFile}};
}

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
        return SameFileRefused();

    ObservedReplacement observed;
    if (!observed.Begin(target)) return FailedWith(Status::kBadFileName);
    platform::Replacement* replacement = observed.replacement.get();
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
    if (committed == platform::DosError::kNone) return Status::kSuccess;
    return FailedWith(committed == platform::DosError::kFileExists ? Status::kBadFileName
                                                                   : kWriteFailed);
}

namespace {

// The verified copy's blocks: most files take one read and one write, and are
// compared byte for byte with what is read back. Kept from one copy to the
// next, like the transfer buffers.
constexpr size_t kVerifiedBlock = size_t{128} * 1024;

struct VerifiedBuffers {
    std::vector<uint8_t> copy;
    std::vector<uint8_t> back;
    std::unique_ptr<XXH3_state_t, decltype(&XXH3_freeState)> hash{nullptr, &XXH3_freeState};
    std::unique_ptr<XXH3_state_t, decltype(&XXH3_freeState)> check{nullptr, &XXH3_freeState};
};

VerifiedBuffers* Buffers() {
    static VerifiedBuffers buffers;
    if (!buffers.hash) {
        buffers.copy.resize(kVerifiedBlock);
        buffers.back.resize(kVerifiedBlock);
        buffers.hash.reset(XXH3_createState());
        buffers.check.reset(XXH3_createState());
        if (!buffers.hash || !buffers.check) {
            buffers.hash.reset();
            return nullptr;
        }
    }
    return &buffers;
}

// Reads the stream from its start to its end into block, handing each piece
// to take; the bytes read, or -1 when a read failed.
template <typename Take>
int64_t ReadWhole(platform::Stream& stream, std::vector<uint8_t>& block, Take take) {
    if (!stream.Seek(0, SEEK_SET)) return -1;
    int64_t total = 0;
    for (;;) {
        const int64_t count = stream.ReadDirect(block.data(), block.size());
        if (count < 0) return -1;
        if (count == 0) break;
        if (!take(static_cast<size_t>(count))) return -1;
        total += count;
        if (static_cast<size_t>(count) < block.size()) break;
    }
    return total;
}

int64_t Floor(int64_t value, int64_t unit) {
    return value >= 0 ? value / unit : -((-value + unit - 1) / unit);
}

}  // namespace

Outcome TrackedFile::CopyOpenVerifiedTo(const platform::ResolvedPath& target, CopyFacts& made) {
    if (openFlag_ == 0 || !stream_) return Status::kBadFileName;
    platform::ClearLastCause();
    platform::Stream& source = *stream_;
    // One look before the first byte: the source's size, times and rights,
    // and which file it is.
    platform::OpenFileState before;
    if (!source.GetState(before)) return FailedWith(Status::kBadFileName);
    platform::FileIdentity to;
    if (!target.lastMissing && platform::IdentityOf(target, to) && before.identity == to)
        return SameFileRefused();
    VerifiedBuffers* buffers = Buffers();
    if (buffers == nullptr) return Status::kInsufficientMemory;
    XXH3_state_t* hash = buffers->hash.get();
    XXH3_64bits_reset(hash);

    ObservedReplacement observed;
    if (!observed.Begin(target)) return FailedWith(Status::kBadFileName);
    platform::Replacement* replacement = observed.replacement.get();
    platform::Stream& written = replacement->File();
    ProgressObserver* observer = GetProgressObserver();

    // The copy, hashed as it is read. A source that grows past the size it
    // had changed: that is all there is to know.
    const uint64_t total = before.size > 0 ? static_cast<uint64_t>(before.size) : 0;
    uint64_t done = 0;
    bool oneBlock = true;  // the whole file is still in the copy block
    for (;;) {
        const int64_t count = source.ReadDirect(buffers->copy.data(), buffers->copy.size());
        if (count < 0) return FailedWith(Status::kBadFileName);
        if (count == 0) break;
        if (done > 0) oneBlock = false;
        done += static_cast<uint64_t>(count);
        if (done > total) return Status::kNotIdentical;
        XXH3_64bits_update(hash, buffers->copy.data(), static_cast<size_t>(count));
        const int64_t put = written.WriteDirect(buffers->copy.data(), static_cast<size_t>(count));
        if (put < 0) return FailedWith(kWriteFailed);
        if (put < count) return FailedWith(Status::kNoAccessToTarget);
        if (observer != nullptr) observer->OnFileBytes(name_, done, total);
        if (static_cast<size_t>(count) < buffers->copy.size()) break;
    }
    const uint64_t digest = XXH3_64bits_digest(hash);
    const int64_t seconds = Floor(before.modifiedNs, 1000000000);
    const platform::PackedDateTime stamp = platform::PackTime(static_cast<std::time_t>(seconds));
    // Failures to set the stamp are not reported, as for any copy.
    written.SetDateTime(stamp);

    // Read back through the descriptor it was written with: what the file
    // holds, not what was handed to it. Where an open file does not show
    // that (FUSE), the placed file is compared with the source instead.
    XXH3_state_t* check = buffers->check.get();
    const bool readBack = replacement->ReadsBackWhileOpen();
    if (readBack) {
        XXH3_64bits_reset(check);
        bool same = true;
        const int64_t back = ReadWhole(written, buffers->back, [&](size_t count) {
            if (oneBlock) {
                same = same && count <= done &&
                       std::memcmp(buffers->copy.data(), buffers->back.data(), count) == 0;
            } else {
                XXH3_64bits_update(check, buffers->back.data(), count);
            }
            return true;
        });
        if (back < 0 || static_cast<uint64_t>(back) != done || !same ||
            (!oneBlock && XXH3_64bits_digest(check) != digest))
            return Status::kNotIdentical;
    }

    // The source, by its descriptor: unchanged since before the first byte.
    // Where its file system keeps no change time (FAT), a write in place may
    // leave every stamp as it was: there its bytes are read again.
    platform::OpenFileState after;
    if (!source.GetState(after) || after != before || done != total) return Status::kNotIdentical;
    if (before.changedNs == 0) {
        XXH3_64bits_reset(check);
        const int64_t again = ReadWhole(source, buffers->back, [&](size_t count) {
            XXH3_64bits_update(check, buffers->back.data(), count);
            return true;
        });
        if (again < 0 || static_cast<uint64_t>(again) != done ||
            XXH3_64bits_digest(check) != digest)
            return Status::kNotIdentical;
    }

    const platform::DosError committed = replacement->Commit(before.rights | kOwnerWrite);
    if (committed != platform::DosError::kNone)
        return FailedWith(committed == platform::DosError::kFileExists ? Status::kBadFileName
                                                                       : kWriteFailed);
    if (!readBack) {
        platform::ResolvedPath placed = target;
        placed.lastMissing = false;
        platform::ClearLastCause();
        if (CompareContents(placed) != Status::kSuccess) return Status::kNotIdentical;
    }
    made = {{stamp, done}, digest};
    return Status::kSuccess;
}

Outcome TrackedFile::CopyBlocks(platform::Stream& source, platform::Stream& target) {
    auto buffer = TransferBuffer(0);
    ProgressObserver* observer = GetProgressObserver();
    const uint64_t total = size_ > 0 ? static_cast<uint64_t>(size_) : 0;
    uint64_t done = 0;
    for (;;) {
        // A failed read is a failed copy, never the end of the file.
        const int64_t count = source.ReadDirect(buffer.data(), buffer.size());
        if (count < 0) return FailedWith(Status::kBadFileName);
        if (count == 0) break;
        const int64_t written = target.WriteDirect(buffer.data(), static_cast<size_t>(count));
        if (written < 0) return FailedWith(kWriteFailed);
        if (written < count) return FailedWith(Status::kNoAccessToTarget);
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
    return Status::kSuccess;
}

}  // namespace kwdll
