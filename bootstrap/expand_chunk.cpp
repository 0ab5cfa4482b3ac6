#include "bootstrap/expand_chunk.h"

#include <algorithm>
#include <memory>
#include <new>

#include "bootstrap/lzhuf_decoder.h"

namespace bootstrap {

namespace {
constexpr uint32_t kBlockSize = 8192;
}

int64_t ExpandCompressedChunk(DosHandle archive, DosHandle output, uint32_t dataSize,
                              bool lastPiece, BlockCallback callback, void* context) {
    std::unique_ptr<uint8_t[]> input(new (std::nothrow) uint8_t[kBlockSize]);
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[kBlockSize]);
    if (!input || !buffer) return kExpandFailed;

    LzhufDecoder& decoder = ProgramDecoder();
    uint32_t bytesRead = 0;
    int64_t written = 0;
    uint16_t outputPos = 0;
    for (;;) {
        const uint32_t ask = std::min(kBlockSize, dataSize - bytesRead);
        const int32_t got = DosRead(archive, input.get(), static_cast<uint16_t>(ask));
        if (got < 0) return kExpandFailed;
        const auto n = static_cast<uint16_t>(got);
        bytesRead += n;
        uint16_t inputPos = 0;
        const bool final = lastPiece && bytesRead >= dataSize;
        // An empty last piece still ends the stream: the decoder gets its
        // final block, empty, and gives out what its last bits hold.
        const bool decode = n > 0 || (final && decoder.InProgress());
        do {
            if (decode) {
                decoder.Step(input.get(), buffer.get(), inputPos, outputPos, n, kBlockSize, final);
            }
            if (outputPos == kBlockSize || bytesRead >= dataSize) {
                if (callback(buffer.get(), outputPos, context) == 0) return kExpandFailed;
                const int32_t stored = DosWrite(output, buffer.get(), outputPos);
                // A short write means a full disk: decoding on would only
                // make bytes that cannot be kept.
                if (stored != outputPos) return kExpandFailed;
                written += stored;
                outputPos = 0;
            }
        } while (inputPos < n || (final && decode && decoder.LastStop() == LzhufStop::OutputFull));
        if (n == 0 || bytesRead >= dataSize) break;
    }
    if (bytesRead < dataSize) return kExpandFailed;
    return written;
}

}  // namespace bootstrap
