// Reading the installer archive (its layout is in format/archive_format.h):
// ExtractArchive turns one archive into one file.
#pragma once

#include <cstddef>
#include <cstdint>

#include "bootstrap/block_callback.h"
#include "bootstrap/dos_file.h"
#include "bootstrap/extract_result.h"
#include "format/archive_format.h"
#include "platform/dos_error.h"

namespace bootstrap {

using format::ArchiveHeader;
using format::ChunkHeader;

inline constexpr uint16_t kStoredCopyBufferSize = 16384;
inline constexpr uint16_t kVolumePathSize = 256;  // the smallest volume path buffer
// Room a volume path buffer leaves behind the first volume's path for the
// callback to name the next one ("<path>.<n>"), and the largest buffer.
inline constexpr size_t kVolumePathRoom = 16;
inline constexpr size_t kVolumePathBufferLimit = 0xFFFF;

// Called with volume 0 for each block of extracted bytes before it is written
// (size 0..16384; the block must not be changed), and with volume 1, 2, ... at
// each volume change, buffer then being a path buffer of size bytes (256, or
// more when the archive path is longer) holding the archive path first given;
// the callback may rewrite it (at most size - 1 characters and a NUL) to name
// the next volume. Nonzero goes on, 0 stops.
using ExtractCallback = int16_t (*)(uint8_t* buffer, uint16_t size, ArchiveHeader* header,
                                    uint16_t volume, uint32_t userData);

// Ties the chunk copiers to the caller.
struct ExtractContext {
    ExtractCallback callback;
    ArchiveHeader* header;
    uint32_t userData;
};

// Read the fields one by one in file order (little-endian). Each returns kOk,
// or the DOS error of the read that failed. The record is cleared first, so fields
// a short read did not reach hold zeros, never earlier values; complete, when
// given, tells whether every field was read in full.
ExtractResult ReadArchiveHeader(DosHandle archive, ArchiveHeader& header, bool* complete = nullptr);
ExtractResult ReadChunkHeader(DosHandle archive, ChunkHeader& chunk, bool* complete = nullptr);

// The chunk copiers' block callback (a BlockCallback; context is an
// ExtractContext): asks the caller's callback, then folds the block into the
// header's running CRC whatever the answer. Returns the caller's answer.
int16_t OnExtractedBlock(const uint8_t* block, uint16_t count, void* context);

// Copies dataSize stored bytes from the archive to the output in blocks of at
// most 16384, each handed to blockCallback before it is written. kOk on
// success; otherwise kChunkFailed with its detail (a failed read or write,
// the archive ending early, the callback's stop), or kDiskFull.
ExtractResult CopyStoredChunk(DosHandle archive, DosHandle output, uint32_t dataSize,
                              BlockCallback blockCallback, void* context);

// Extracts the archive whose first volume is archivePath into outputPath.
// Returns kOk, one of the other results, or a DOS error, with the volume it
// ended in. Sizes are counted in 64 bits; a write that stores less than it
// was given ends the extraction with kDiskFull.
ExtractResult ExtractArchive(const char* archivePath, const char* outputPath,
                             ExtractCallback callback, uint32_t userData);

}  // namespace bootstrap
