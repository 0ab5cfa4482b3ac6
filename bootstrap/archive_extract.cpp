#include <cstring>

#include "bootstrap/archive.h"
#include "bootstrap/expand_chunk.h"
#include "bootstrap/file_stamp.h"
#include "bootstrap/lzhuf_decoder.h"

namespace bootstrap {

namespace {

bool ArchiveHeaderAccepted(const ArchiveHeader& header) {
    return std::memcmp(header.magic, "ARCV", 4) == 0 && header.version == kArchiveVersion &&
           header.flags != kArchiveRejectedFlags;
}

bool ChunkHeaderAccepted(const ChunkHeader& chunk) {
    return std::memcmp(chunk.magic, "CHNK", 4) == 0 && chunk.version == kArchiveVersion &&
           chunk.kind != kChunkRejectedKind;
}

constexpr uint32_t kChunkFailed = 0xFFFFFFFFu;

// One chunk's data: the number of bytes written to the output, or kChunkFailed.
uint32_t CopyChunk(DosHandle archive, DosHandle output, const ChunkHeader& chunk, bool compressed,
                   ExtractContext& context) {
    if (!compressed) {
        return CopyStoredChunk(archive, output, chunk.dataSize, OnExtractedBlock, &context) == 0
                   ? chunk.dataSize
                   : kChunkFailed;
    }
    // The driver counts in signed 32 bits; a larger chunk cannot be consumed.
    if (chunk.dataSize > 0x7FFFFFFFu) return kChunkFailed;
    return static_cast<uint32_t>(
        ExpandCompressedChunk(archive, output, static_cast<int32_t>(chunk.dataSize),
                              IsArchiveEndKind(chunk.kind), OnExtractedBlock, &context));
}

// Closes the current volume, asks the callback for the next one's path (the
// path first given, every time) and opens it. 0, or the result that stops.
int16_t ChangeVolume(DosHandle& archive, const char* archivePath, ExtractCallback callback,
                     ArchiveHeader& header, uint16_t volume, uint32_t userData) {
    DosClose(archive);
    archive = -1;
    char path[kVolumePathSize] = {};
    std::strncpy(path, archivePath, kVolumePathSize - 1);
    if (callback(reinterpret_cast<uint8_t*>(path), kVolumePathSize, &header, volume, userData) ==
        0) {
        return kExtractChunkFailed;
    }
    path[kVolumePathSize - 1] = '\0';  // a callback that filled all 256 bytes ends here
    archive = DosOpen(path, 0);
    return archive == -1 ? LastDosError : int16_t{0};
}

}  // namespace

int16_t ExtractArchive(const char* archivePath, const char* outputPath, ExtractCallback callback,
                       uint32_t userData) {
    DosHandle archive = DosOpen(archivePath, 0);
    if (archive == -1) return LastDosError;

    ArchiveHeader header;
    bool complete = false;
    int16_t result = ReadArchiveHeader(archive, header, &complete);
    // A first volume too short to hold the whole header is rejected like a bad one.
    if (result == 0 && (!complete || !ArchiveHeaderAccepted(header))) {
        result = kExtractBadArchiveHeader;
    }
    if (result != 0) {
        DosClose(archive);
        return result;
    }

    const DosHandle output = DosCreate(outputPath, 0);
    if (output == -1) {
        result = LastDosError;
        DosClose(archive);
        return result;
    }

    const uint32_t expectedCheck = header.checkValue;
    header.checkValue = 0xFFFFFFFFu;
    ExtractContext context{callback, &header, userData};
    uint32_t total = 0;
    uint16_t volume = 0;
    const bool compressed = (header.flags & kArchiveCompressed) != 0;
    // A stream left in progress by an earlier extraction (one that failed, or
    // whose last chunk was empty) must not run on into this one.
    if (compressed) ResetDecoder();

    ChunkHeader chunk;
    for (;;) {
        bool chunkComplete = false;
        result = ReadChunkHeader(archive, chunk, &chunkComplete);
        if (result != 0) break;
        // A volume that ends inside or in place of a chunk header has no next
        // chunk: the record is never reused from the previous pass.
        if (!chunkComplete || !ChunkHeaderAccepted(chunk)) {
            result = kExtractBadChunkHeader;
            break;
        }
        const uint32_t written = CopyChunk(archive, output, chunk, compressed, context);
        if (written == kChunkFailed) {
            result = kExtractChunkFailed;
            break;
        }
        total += written;
        if (LastDosError != 0) {
            result = LastDosError;
            break;
        }
        if (IsVolumeEndKind(chunk.kind)) {
            ++volume;
            result = ChangeVolume(archive, archivePath, callback, header, volume, userData);
            if (result != 0) break;
            continue;
        }
        if (IsArchiveEndKind(chunk.kind)) break;
    }

    DosClose(output);
    if (result == 0) {
        if (header.checkValue != expectedCheck) {
            result = kExtractCrcMismatch;
        } else if (total != header.fileSize) {
            result = kExtractSizeMismatch;
        } else {
            ApplyFileDateTime(outputPath, header.dateTime);
            ApplyFileAttributes(outputPath, static_cast<uint8_t>(header.attributes & 0xFFu));
        }
    }
    if (archive != -1) DosClose(archive);
    return result;
}

}  // namespace bootstrap
