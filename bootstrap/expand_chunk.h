// The compressed-chunk driver: decodes one chunk of a compressed archive
// through the program-wide LZHUF decoder, in blocks of 8192 bytes.
#pragma once

#include <cstdint>

#include "bootstrap/block_callback.h"
#include "bootstrap/dos_file.h"

namespace bootstrap {

// Reads `dataSize` compressed bytes from `archive` (positioned at the chunk's
// data), decodes them, hands every decoded block to `callback` and then writes
// it to `output`. `lastPiece` marks the chunk that ends the stream. Returns the
// number of bytes written, or -1 when a read or write fails, the callback
// answers 0, or the archive ends before `dataSize` bytes were read.
int32_t ExpandCompressedChunk(DosHandle archive, DosHandle output, int32_t dataSize, bool lastPiece,
                              BlockCallback callback, void* context);

}  // namespace bootstrap
