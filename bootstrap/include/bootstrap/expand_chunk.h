// The compressed-chunk driver: decodes one chunk of a compressed archive
// through the program-wide LZHUF decoder, in blocks of 8192 bytes.
#pragma once

#include <cstdint>

#include "bootstrap/block_callback.h"
#include "bootstrap/dos_file.h"
#include "bootstrap/extract_result.h"

namespace bootstrap {

struct ExpandedChunk {
    ExtractResult result;
    uint64_t written = 0;  // bytes written to the output, counted in 64 bits
};

// Reads `dataSize` compressed bytes from `archive` (positioned at the chunk's
// data), decodes them, hands every decoded block to `callback` and then writes
// it to `output`. `lastPiece` marks the chunk that ends the stream; when it
// carries no data, a stream still in progress is given its final (empty) block
// so its last bits are decoded. The result is kOk, or kChunkFailed with its
// detail when a read fails, a write fails, the callback answers 0, or the
// archive ends before `dataSize` bytes were read; kDiskFull when a write
// stores less than it was given.
ExpandedChunk ExpandCompressedChunk(DosHandle archive, DosHandle output, uint32_t dataSize,
                                    bool lastPiece, BlockCallback callback, void* context);

}  // namespace bootstrap
