#include <memory>
#include <new>

#include "bootstrap/archive.h"

namespace bootstrap {

ExtractResult CopyStoredChunk(DosHandle archive, DosHandle output, uint32_t dataSize,
                              BlockCallback blockCallback, void* context) {
    // Without its buffer the chunk cannot be copied: that is a failed copy.
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[kStoredCopyBufferSize]);
    if (!buffer) return ExtractResult::kChunkFailed;
    uint32_t copied = 0;
    for (;;) {
        const uint32_t left = dataSize - copied;
        const uint16_t want =
            left < kStoredCopyBufferSize ? static_cast<uint16_t>(left) : kStoredCopyBufferSize;
        const int32_t got = DosRead(archive, buffer.get(), want);
        if (got < 0) {
            const ExtractResult error = LastDosResult();
            return error != ExtractResult::kOk ? error : ExtractResult::kChunkFailed;
        }
        const auto count = static_cast<uint16_t>(got);
        copied += count;
        if (blockCallback(buffer.get(), count, context) == 0) return ExtractResult::kChunkFailed;
        if (count > 0 && DosWrite(output, buffer.get(), count) != got)
            return ExtractResult::kChunkFailed;
        if (count == 0)
            return copied == dataSize ? ExtractResult::kOk : ExtractResult::kChunkFailed;
        if (copied == dataSize) return ExtractResult::kOk;
    }
}

}  // namespace bootstrap
