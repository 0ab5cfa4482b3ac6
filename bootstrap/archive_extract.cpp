#include <algorithm>
#include <cstring>
#include <vector>

#include "bootstrap/archive.h"
#include "bootstrap/expand_chunk.h"
#include "bootstrap/lzhuf_decoder.h"
#include "file_stamp.h"
#include "format/crc32.h"

namespace bootstrap {

namespace {

constexpr int64_t kChunkFailed = -1;

// One chunk's data: the number of bytes written to the output, or kChunkFailed.
// Counted in 64 bits, so a chunk of 0xFFFFFFFF bytes is not taken for a failure.
int64_t CopyChunk(DosHandle archive, DosHandle output, const ChunkHeader& chunk, bool compressed,
                  ExtractContext& context) {
    if (!compressed) {
        return CopyStoredChunk(archive, output, chunk.dataSize, OnExtractedBlock, &context) ==
                       ExtractResult::kOk
                   ? int64_t{chunk.dataSize}
                   : kChunkFailed;
    }
    return ExpandCompressedChunk(archive, output, chunk.dataSize,
                                 format::IsArchiveEndKind(chunk.kind), OnExtractedBlock, &context);
}

// The path buffer handed to the callback at a volume change: the archive path
// first given, with room to name a longer next volume. At least 256 bytes, as
// callbacks expect; longer when the medium's path is longer, so it is never cut.
std::vector<char> VolumePathBuffer(const char* archivePath) {
    const size_t length = std::strlen(archivePath);
    const size_t size = std::max<size_t>(kVolumePathSize, length + 1 + kVolumePathRoom);
    std::vector<char> buffer(std::min<size_t>(size, kVolumePathBufferLimit), '\0');
    std::memcpy(buffer.data(), archivePath, std::min(length, buffer.size() - 1));
    return buffer;
}

// Closes the current volume, asks the callback for the next one's path (the
// path first given, every time) and opens it. kOk, or the result that stops.
ExtractResult ChangeVolume(DosHandle& archive, const char* archivePath, ExtractCallback callback,
                           ArchiveHeader& header, uint16_t volume, uint32_t userData) {
    DosClose(archive);
    archive = -1;
    std::vector<char> path = VolumePathBuffer(archivePath);
    if (std::strlen(archivePath) >= path.size()) return ExtractResult::kChunkFailed;
    if (callback(reinterpret_cast<uint8_t*>(path.data()), static_cast<uint16_t>(path.size()),
                 &header, volume, userData) == 0) {
        return ExtractResult::kChunkFailed;
    }
    path.back() = '\0';  // a callback that filled the whole buffer ends here
    archive = DosOpen(path.data(), 0);
    return archive == -1 ? LastDosResult() : ExtractResult::kOk;
}

}  // namespace

ExtractResult ExtractArchive(const char* archivePath, const char* outputPath,
                             ExtractCallback callback, uint32_t userData) {
    DosHandle archive = DosOpen(archivePath, 0);
    if (archive == -1) return LastDosResult();

    ArchiveHeader header;
    bool complete = false;
    ExtractResult result = ReadArchiveHeader(archive, header, &complete);
    // A first volume too short to hold the whole header is rejected like a bad one.
    if (result == ExtractResult::kOk && (!complete || !format::ArchiveHeaderAccepted(header))) {
        result = ExtractResult::kBadArchiveHeader;
    }
    if (result != ExtractResult::kOk) {
        DosClose(archive);
        return result;
    }

    const DosHandle output = DosCreate(outputPath, 0);
    if (output == -1) {
        result = LastDosResult();
        DosClose(archive);
        return result;
    }

    const uint32_t expectedCheck = header.checkValue;
    header.checkValue = format::kCrc32Start;
    ExtractContext context{callback, &header, userData};
    uint64_t total = 0;  // wider than the recorded size, so it cannot wrap onto it
    uint16_t volume = 0;
    // A stream left in progress by an earlier extraction (one that failed)
    // must not run on into this one.
    ResetDecoder();

    ChunkHeader chunk;
    for (;;) {
        bool chunkComplete = false;
        result = ReadChunkHeader(archive, chunk, &chunkComplete);
        if (result != ExtractResult::kOk) break;
        // A volume that ends inside or in place of a chunk header has no next
        // chunk: the record is never reused from the previous pass.
        if (!chunkComplete || !format::ChunkHeaderAccepted(chunk)) {
            result = ExtractResult::kBadChunkHeader;
            break;
        }
        // The callback may change the header record, flags included, so the
        // compression bit is read for every chunk.
        const bool compressed = (header.flags & format::kArchiveCompressed) != 0;
        const int64_t written = CopyChunk(archive, output, chunk, compressed, context);
        if (written == kChunkFailed) {
            // A full disk is named as such; other failures stay kChunkFailed.
            result = LastDosResult() == ExtractResultFromDos(platform::DosError::kDiskFull)
                         ? ExtractResult::kDiskFull
                         : ExtractResult::kChunkFailed;
            break;
        }
        total += static_cast<uint64_t>(written);
        if (LastDosResult() != ExtractResult::kOk) {
            result = LastDosResult();
            break;
        }
        if (format::IsVolumeEndKind(chunk.kind)) {
            ++volume;
            result = ChangeVolume(archive, archivePath, callback, header, volume, userData);
            if (result != ExtractResult::kOk) break;
            continue;
        }
        if (format::IsArchiveEndKind(chunk.kind)) break;
    }

    DosClose(output);
    if (result == ExtractResult::kOk) {
        if (header.checkValue != expectedCheck) {
            result = ExtractResult::kCrcMismatch;
        } else if (total != header.fileSize) {
            result = ExtractResult::kSizeMismatch;
        } else {
            ApplyFileDateTime(outputPath, header.dateTime);
            ApplyFileAttributes(outputPath, static_cast<uint8_t>(header.attributes & 0xFFu));
        }
    }
    if (archive != -1) DosClose(archive);
    return result;
}

}  // namespace bootstrap
