#include <memory>
#include <new>

#include "bootstrap/archive.h"

namespace bootstrap {

int16_t CopyStoredChunk(DosHandle archive, DosHandle output, uint32_t dataSize,
                        BlockCallback blockCallback, void* context) {
    // Without its buffer the chunk cannot be copied: that is a failed copy.
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[kStoredCopyBufferSize]);
    if (!buffer) return -1;
    uint32_t copied = 0;
    for (;;) {
        const uint32_t left = dataSize - copied;
        const uint16_t want =
            left < kStoredCopyBufferSize ? static_cast<uint16_t>(left) : kStoredCopyBufferSize;
        const int32_t got = DosRead(archive, buffer.get(), want);
        if (got < 0) return LastDosError != 0 ? LastDosError : int16_t{-1};
        const auto count = static_cast<uint16_t>(got);
        copied += count;
        if (blockCallback(buffer.get(), count, context) == 0) return -1;
        if (count > 0 && DosWrite(output, buffer.get(), count) != got) return -1;
        if (count == 0) return copied == dataSize ? 0 : -1;
        if (copied == dataSize) return 0;
    }
}

}  // namespace bootstrap
