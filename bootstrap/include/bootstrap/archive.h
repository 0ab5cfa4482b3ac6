// Reading the installer archive (its layout is in format/archive_format.h):
// ExtractArchive turns one archive into one file.
#pragma once

#include <cstddef>
#include <cstdint>

#include "bootstrap/block_callback.h"
#include "bootstrap/dos_file.h"
#include "format/archive_format.h"

namespace bootstrap {

using format::ArchiveHeader;
using format::ChunkHeader;

inline constexpr uint16_t kStoredCopyBufferSize = 16384;
inline constexpr uint16_t kVolumePathSize = 256;  // the smallest volume path buffer
// Room a volume path buffer leaves behind the first volume's path for the
// callback to name the next one ("<path>.<n>"), and the largest buffer.
inline constexpr size_t kVolumePathRoom = 16;
inline constexpr size_t kVolumePathBufferLimit = 0xFFFF;

// Results of ExtractArchive besides 0 and positive DOS error numbers.
inline constexpr int16_t kExtractOk = 0;
inline constexpr int16_t kExtractBadArchiveHeader = 8192;  // 0x2000, output not touched
inline constexpr int16_t kExtractBadChunkHeader = 11;      // also a volume ending in a header
inline constexpr int16_t kExtractChunkFailed = -1;         // copy/decode failed or refused
inline constexpr int16_t kExtractCrcMismatch = 8208;       // 0x2010, tested before the size
inline constexpr int16_t kExtractSizeMismatch = 30;        // 0x1E
inline constexpr int16_t kExtractDiskFull = 39;            // a write stored less than given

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

// Read the fields one by one in file order (little-endian). Each returns
// LastDosError as its last read left it. The record is cleared first, so fields
// a short read did not reach hold zeros, never earlier values; complete, when
// given, tells whether every field was read in full.
int16_t ReadArchiveHeader(DosHandle archive, ArchiveHeader& header, bool* complete = nullptr);
int16_t ReadChunkHeader(DosHandle archive, ChunkHeader& chunk, bool* complete = nullptr);

// The chunk copiers' block callback (a BlockCallback; context is an
// ExtractContext): asks the caller's callback, then folds the block into the
// header's running CRC whatever the answer. Returns the caller's answer.
int16_t OnExtractedBlock(const uint8_t* block, uint16_t count, void* context);

// Copies dataSize stored bytes from the archive to the output in blocks of at
// most 16384, each handed to blockCallback before it is written. 0 on success.
int16_t CopyStoredChunk(DosHandle archive, DosHandle output, uint32_t dataSize,
                        BlockCallback blockCallback, void* context);

// Extracts the archive whose first volume is archivePath into outputPath.
// Returns 0 or one of the results above, or a DOS error number. Sizes are
// counted in 64 bits; a write that stores less than it was given ends the
// extraction with kExtractDiskFull.
int16_t ExtractArchive(const char* archivePath, const char* outputPath, ExtractCallback callback,
                       uint32_t userData);

// A short English description of an ExtractArchive result, for messages.
const char* ExtractResultText(int16_t result);

}  // namespace bootstrap
