/*
 * Decodes one compressed chunk through the program-wide decoder. It reads the input in blocks of
 * 8192 bytes and collects decoded bytes in an output block of the same size. Each full output
 * block, and each step once all input is read, goes to the callback and is then written. It
 * returns the result together with the number of bytes actually written so far.
 */
#include "bootstrap/expand_chunk.h"

#include <algorithm>
#include <memory>
#include <new>

#include "bootstrap/lzhuf_decoder.h"

namespace bootstrap {

namespace {
constexpr uint32_t kBlockSize = 8192;
}

ExpandedChunk ExpandCompressedChunk(DosHandle archive, DosHandle output, uint32_t dataSize,
                                    bool lastPiece, BlockCallback callback, void* context) {
    using Detail = ExtractResult::Detail;
    using Status = ExtractResult::Status;
    std::unique_ptr<uint8_t[]> input(new (std::nothrow) uint8_t[kBlockSize]);
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[kBlockSize]);
    if (!input || !buffer) return {ExtractResult(Status::kChunkFailed, Detail::kNoMemory)};

    LzhufDecoder& decoder = ProgramDecoder();
    uint32_t bytesRead = 0;
    uint64_t written = 0;
    uint16_t outputPos = 0;
    for (;;) {
        // Never asks for more than the chunk has left, so the final read may be short, or zero for
        // an empty chunk.
        const uint32_t ask = std::min(kBlockSize, dataSize - bytesRead);
        const DosResult<uint16_t> got = DosRead(archive, input.get(), static_cast<uint16_t>(ask));
        if (!got.Ok()) {
            return {ExtractResult(Status::kChunkFailed, Detail::kReadFailed, got.cause), written};
        }
        const uint16_t n = got.value;
        bytesRead += n;
        uint16_t inputPos = 0;
        // Only the stream's last chunk, once all its input has been read, lets the decoder finish.
        const bool final = lastPiece && bytesRead >= dataSize;
        // An empty last piece still ends the stream: the decoder gets its
        // final block, empty, and gives out what its last bits hold.
        const bool decode = n > 0 || (final && decoder.InProgress());
        do {
            if (decode) {
                decoder.Step(input.get(), buffer.get(), inputPos, outputPos, n, kBlockSize, final);
            }
            // outputPos carries over between reads, so a partly filled block waits for more input
            // until the chunk's input is used up. From then on every step flushes.
            if (outputPos == kBlockSize || bytesRead >= dataSize) {
                if (callback(buffer.get(), outputPos, context) == 0)
                    return {ExtractResult(Status::kChunkFailed, Detail::kStopped), written};
                const DosResult<uint16_t> stored = DosWrite(output, buffer.get(), outputPos);
                // A short write means a full disk: decoding on would only
                // make bytes that cannot be kept.
                if (!stored.Ok()) return {ExtractResult::WriteFailed(stored.cause), written};
                written += stored.value;
                outputPos = 0;
            }
        } while (inputPos < n || (final && decode && decoder.LastStop() == LzhufStop::kOutputFull));
        // Stops when the archive gives no more bytes or the chunk is fully read. The next check
        // tells these two cases apart.
        if (n == 0 || bytesRead >= dataSize) break;
    }
    if (bytesRead < dataSize)
        return {ExtractResult(Status::kChunkFailed, Detail::kEndsEarly), written};
    return {ExtractResult::kOk, written};
}

}  // namespace bootstrap
