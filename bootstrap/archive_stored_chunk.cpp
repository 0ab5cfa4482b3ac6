/*
 * Copies an uncompressed chunk from the archive to the output through one heap buffer of
 * kStoredCopyBufferSize bytes. Each block is shown to the callback before it is written.
 */
#include <memory>
#include <new>

#include "bootstrap/archive.h"

namespace bootstrap {

ExtractResult CopyStoredChunk(DosHandle archive, DosHandle output, uint32_t dataSize,
                              BlockCallback blockCallback, void* context) {
    using Detail = ExtractResult::Detail;
    using Status = ExtractResult::Status;
    // Without its buffer the chunk cannot be copied: that is a failed copy.
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[kStoredCopyBufferSize]);
    if (!buffer) return ExtractResult(Status::kChunkFailed, Detail::kNoMemory);
    uint32_t copied = 0;
    for (;;) {
        // The block is the remaining size capped at 16384, so it always fits in 16 bits. For
        // example, 40000 bytes are copied as 16384, 16384 and 7232.
        const uint32_t left = dataSize - copied;
        const uint16_t want =
            left < kStoredCopyBufferSize ? static_cast<uint16_t>(left) : kStoredCopyBufferSize;
        const DosResult<uint16_t> got = DosRead(archive, buffer.get(), want);
        if (!got.Ok()) return ExtractResult(Status::kChunkFailed, Detail::kReadFailed, got.cause);
        const uint16_t count = got.value;
        copied += count;
        // The callback also sees an empty block. For a zero-size chunk it gets one empty call, and
        // the copy then returns kOk.
        if (blockCallback(buffer.get(), count, context) == 0)
            return ExtractResult(Status::kChunkFailed, Detail::kStopped);
        if (count > 0) {
            const DosResult<uint16_t> stored = DosWrite(output, buffer.get(), count);
            if (!stored.Ok()) return ExtractResult::WriteFailed(stored.cause);
        }
        // A zero-byte read means the archive has no more data. That is success only if the whole
        // chunk was already copied.
        if (count == 0)
            return copied == dataSize ? ExtractResult::kOk
                                      : ExtractResult(Status::kChunkFailed, Detail::kEndsEarly);
        if (copied == dataSize) return ExtractResult::kOk;
    }
}

}  // namespace bootstrap
