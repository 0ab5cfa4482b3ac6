#include "briefcase/sync/content_hash.h"

#include <xxhash.h>

#include <memory>
#include <vector>

#include "platform/native_file.h"
#include "platform/stream.h"

namespace kwdll::sync {

namespace {

struct StateDeleter {
    void operator()(XXH3_state_t* state) const { XXH3_freeState(state); }
};

}  // namespace

std::optional<HashedFile> HashFile(std::string_view dosPath) {
    std::unique_ptr<platform::Stream> stream = platform::Stream::Open(dosPath, "rb");
    if (!stream) return std::nullopt;
    HashedFile file;
    platform::PackedDateTime stamp;
    const int64_t size = stream->Size();
    if (stream->GetDateTime(stamp) != platform::DosError::kNone || size < 0) return std::nullopt;
    file.stamp = {stamp.date, stamp.time, static_cast<uint64_t>(size)};

    std::unique_ptr<XXH3_state_t, StateDeleter> state(XXH3_createState());
    if (!state || XXH3_64bits_reset(state.get()) != XXH_OK) return std::nullopt;
    std::vector<unsigned char> block(1u << 16);
    for (;;) {
        const int64_t got = stream->ReadDirect(block.data(), block.size());
        if (got < 0) return std::nullopt;  // a read error is never the end of a file
        if (got == 0) break;
        XXH3_64bits_update(state.get(), block.data(), static_cast<size_t>(got));
    }
    stream->Close();
    file.hash = XXH3_64bits_digest(state.get());
    return file;
}

std::optional<FileStamp> FileStampOf(std::string_view dosPath) {
    std::unique_ptr<platform::Stream> stream = platform::Stream::Open(dosPath, "rb");
    if (!stream) return std::nullopt;
    platform::PackedDateTime stamp;
    const int64_t size = stream->Size();
    if (stream->GetDateTime(stamp) != platform::DosError::kNone || size < 0) return std::nullopt;
    stream->Close();
    return FileStamp{stamp.date, stamp.time, static_cast<uint64_t>(size)};
}

std::optional<uint64_t> ContentHash(std::string_view dosPath) {
    const std::optional<HashedFile> file = HashFile(dosPath);
    return file ? std::optional<uint64_t>(file->hash) : std::nullopt;
}

std::optional<uint64_t> HostContentHash(const std::string& hostPath) {
    platform::FileHandle handle;
    if (platform::NativeOpen(hostPath.c_str(), 0, handle) != platform::DosError::kNone) {
        return std::nullopt;
    }
    std::unique_ptr<XXH3_state_t, StateDeleter> state(XXH3_createState());
    std::optional<uint64_t> hash;
    if (state && XXH3_64bits_reset(state.get()) == XXH_OK) {
        std::vector<unsigned char> block(1u << 16);
        for (;;) {
            uint32_t got = static_cast<uint32_t>(block.size());
            if (platform::NativeRead(handle, block.data(), got) != platform::DosError::kNone) break;
            if (got == 0) {
                hash = XXH3_64bits_digest(state.get());
                break;
            }
            XXH3_64bits_update(state.get(), block.data(), got);
        }
    }
    platform::NativeClose(handle);
    return hash;
}

}  // namespace kwdll::sync
