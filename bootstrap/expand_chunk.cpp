#include "bootstrap/expand_chunk.h"

#include <algorithm>
#include <memory>
#include <new>

#include "bootstrap/lzhuf_decoder.h"

namespace bootstrap {

namespace {
constexpr int32_t kBlockSize = 8192;
}

int32_t ExpandCompressedChunk(DosHandle archive, DosHandle output, int32_t dataSize, bool lastPiece,
                              BlockCallback callback, void* context) {
    // A size the archive cannot hold (above 2 GiB) would make the read count negative.
    if (dataSize < 0) return -1;
    std::unique_ptr<uint8_t[]> input(new (std::nothrow) uint8_t[kBlockSize]);
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[kBlockSize]);
    if (!input || !buffer) return -1;

    LzhufDecoder& decoder = ProgramDecoder();
    int32_t bytesRead = 0;
    int32_t written = 0;
    uint16_t outputPos = 0;
    for (;;) {
        const int32_t ask = std::min(kBlockSize, dataSize - bytesRead);
        const int32_t n = DosRead(archive, input.get(), static_cast<uint16_t>(ask));
        if (n < 0) {
            written = -1;
            break;
        }
        bytesRead += n;
        uint16_t inputPos = 0;
        const bool final = lastPiece && bytesRead >= dataSize;
        do {
            if (n > 0) {
                decoder.Step(input.get(), buffer.get(), inputPos, outputPos,
                             static_cast<uint16_t>(n), kBlockSize, final);
            }
            if (outputPos == kBlockSize || bytesRead >= dataSize) {
                if (callback(buffer.get(), outputPos, context) == 0) return -1;
                const int32_t stored = DosWrite(output, buffer.get(), outputPos);
                if (stored < 0) return -1;
                written += stored;
                outputPos = 0;
            }
        } while (inputPos < n || (final && n > 0 && decoder.LastStop() == OutputFull));
        if (n == 0 || bytesRead >= dataSize) break;
    }
    if (bytesRead < dataSize) return -1;
    return written;
}

}  // namespace bootstrap
