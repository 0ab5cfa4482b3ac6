#include "briefcase/sync/content_hash.h"

#include <xxhash.h>

#include <memory>
#include <vector>

#include "platform/held_directory.h"
#include "platform/native_file.h"
#include "platform/stream.h"

namespace kwdll::sync {

namespace {

struct StateDeleter {
    void operator()(XXH3_state_t* state) const { XXH3_freeState(state); }
};

constexpr size_t kBlock = size_t{1} << 16;

// The hash of everything read returns (bytes read, 0 at the end, -1 on an
// error, which is never the end of a file). expected: the size the file was
// found with, when known: a smaller file gets a block of its size (plus one,
// to see the end in one read), not a whole one, and no block is cleared
// first: most files hashed are small, and clearing 64 KiB cost more than
// reading them.
template <typename Read>
std::optional<uint64_t> HashAll(Read read, std::optional<uint64_t> expected = std::nullopt) {
    std::unique_ptr<XXH3_state_t, StateDeleter> state(XXH3_createState());
    if (!state || XXH3_64bits_reset(state.get()) != XXH_OK) return std::nullopt;
    const size_t room =
        expected && *expected < kBlock ? static_cast<size_t>(*expected) + 1 : kBlock;
    const std::unique_ptr<unsigned char[]> block =
        std::make_unique_for_overwrite<unsigned char[]>(room);
    for (;;) {
        const int64_t got = read(block.get(), room);
        if (got < 0) return std::nullopt;
        if (got == 0) return XXH3_64bits_digest(state.get());
        XXH3_64bits_update(state.get(), block.get(), static_cast<size_t>(got));
    }
}

// Date, time and size of an open file.
std::optional<FileStamp> StampOfOpen(platform::Stream& stream) {
    platform::PackedDateTime stamp;
    const int64_t size = stream.Size();
    if (stream.GetDateTime(stamp) != platform::DosError::kNone || size < 0) return std::nullopt;
    return FileStamp{stamp, static_cast<uint64_t>(size)};
}

}  // namespace

std::optional<HashedFile> HashFile(std::string_view dosPath) {
    std::unique_ptr<platform::Stream> stream = platform::Stream::Open(dosPath, "rb");
    if (!stream) return std::nullopt;
    const std::optional<FileStamp> stamp = StampOfOpen(*stream);
    if (!stamp) return std::nullopt;
    const std::optional<uint64_t> hash =
        HashAll([&](unsigned char* block, size_t room) { return stream->ReadDirect(block, room); },
                stamp->size);
    if (!hash) return std::nullopt;
    stream->Close();
    return HashedFile{*stamp, *hash};
}

std::optional<FileStamp> FileStampOf(std::string_view dosPath) {
    std::unique_ptr<platform::Stream> stream = platform::Stream::Open(dosPath, "rb");
    if (!stream) return std::nullopt;
    const std::optional<FileStamp> stamp = StampOfOpen(*stream);
    stream->Close();
    return stamp;
}

std::optional<uint64_t> ContentHash(std::string_view dosPath) {
    const std::optional<HashedFile> file = HashFile(dosPath);
    return file ? std::optional<uint64_t>(file->hash) : std::nullopt;
}

std::optional<uint64_t> HeldContentHash(const platform::HeldDirectory& folder,
                                        std::string_view name, uint64_t size,
                                        platform::HeldEntry::Kind* kind) {
    platform::DosError error = platform::DosError::kNone;
    std::unique_ptr<platform::HeldFile> file = folder.OpenToRead(name, &error, kind);
    if (!file) return std::nullopt;
    const std::optional<uint64_t> hash =
        HashAll([&](unsigned char* block, size_t room) { return file->Read(block, room); }, size);
    file->Close();
    return hash;
}

std::optional<uint64_t> HostContentHash(const std::string& hostPath) {
    platform::FileHandle handle;
    if (platform::NativeOpen(hostPath.c_str(), 0, handle) != platform::DosError::kNone) {
        return std::nullopt;
    }
    const std::optional<uint64_t> hash = HashAll([&](unsigned char* block, size_t room) {
        uint32_t got = static_cast<uint32_t>(room);
        if (platform::NativeRead(handle, block, got) != platform::DosError::kNone)
            return int64_t{-1};
        return static_cast<int64_t>(got);
    });
    platform::NativeClose(handle);
    return hash;
}

}  // namespace kwdll::sync
