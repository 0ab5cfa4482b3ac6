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

using Detail = ExtractResult::Detail;
using Status = ExtractResult::Status;

// One chunk's data: the result, and the bytes written to the output counted
// in 64 bits.
ExpandedChunk CopyChunk(DosHandle archive, DosHandle output, const ChunkHeader& chunk,
                        bool compressed, ExtractContext& context) {
    if (!compressed) {
        const ExtractResult result =
            CopyStoredChunk(archive, output, chunk.dataSize, OnExtractedBlock, &context);
        return {result, result.Ok() ? uint64_t{chunk.dataSize} : 0};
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
    archive = kNoHandle;
    std::vector<char> path = VolumePathBuffer(archivePath);
    if (std::strlen(archivePath) >= path.size())
        return ExtractResult(Status::kChunkFailed, Detail::kPathTooLong);
    if (callback(reinterpret_cast<uint8_t*>(path.data()), static_cast<uint16_t>(path.size()),
                 &header, volume, userData) == 0) {
        return ExtractResult(Status::kChunkFailed, Detail::kStopped);
    }
    path.back() = '\0';  // a callback that filled the whole buffer ends here
    const DosResult<DosHandle> opened = DosOpen(path.data(), 0);
    archive = opened.value;
    return ExtractResult::FromCause(opened.cause);
}

// The extraction once both files are open: every chunk through every volume,
// then the check value and the size. Sets volume to the volume it ended in.
ExtractResult ExtractChunks(DosHandle& archive, DosHandle output, const char* archivePath,
                            ExtractCallback callback, ArchiveHeader& header, uint32_t userData,
                            uint16_t& volume) {
    const uint32_t expectedCheck = header.checkValue;
    header.checkValue = format::kCrc32Start;
    ExtractContext context{callback, &header, userData};
    uint64_t total = 0;  // wider than the recorded size, so it cannot wrap onto it

    ChunkHeader chunk;
    for (;;) {
        bool chunkComplete = false;
        const ExtractResult read = ReadChunkHeader(archive, chunk, &chunkComplete);
        if (!read.Ok()) return read;
        // A volume that ends inside or in place of a chunk header has no next
        // chunk: the record is never reused from the previous pass.
        if (!chunkComplete) return ExtractResult(Status::kBadChunkHeader, Detail::kEndsEarly);
        if (!format::ChunkHeaderAccepted(chunk)) return ExtractResult::kBadChunkHeader;
        // The callback may change the header record, flags included, so the
        // compression bit is read for every chunk.
        const bool compressed = (header.flags & format::kArchiveCompressed) != 0;
        const ExpandedChunk copied = CopyChunk(archive, output, chunk, compressed, context);
        if (!copied.result.Ok()) return copied.result;
        total += copied.written;
        if (format::IsVolumeEndKind(chunk.kind)) {
            ++volume;
            const ExtractResult changed =
                ChangeVolume(archive, archivePath, callback, header, volume, userData);
            if (!changed.Ok()) return changed;
            continue;
        }
        if (format::IsArchiveEndKind(chunk.kind)) break;
    }
    if (header.checkValue != expectedCheck) return ExtractResult::kCrcMismatch;
    if (total != header.fileSize) return ExtractResult::kSizeMismatch;
    return ExtractResult::kOk;
}

}  // namespace

ExtractResult ExtractArchive(const char* archivePath, const char* outputPath,
                             ExtractCallback callback, uint32_t userData) {
    const DosResult<DosHandle> opened = DosOpen(archivePath, 0);
    if (!opened.Ok()) return ExtractResult::FromCause(opened.cause);
    DosHandle archive = opened.value;

    ArchiveHeader header;
    bool complete = false;
    ExtractResult result = ReadArchiveHeader(archive, header, &complete);
    // A first volume too short to hold the whole header is rejected like a bad one.
    if (result.Ok() && !complete) {
        result = ExtractResult(Status::kBadArchiveHeader, Detail::kEndsEarly);
    } else if (result.Ok() && !format::ArchiveHeaderAccepted(header)) {
        result = ExtractResult::kBadArchiveHeader;
    }
    if (!result.Ok()) {
        DosClose(archive);
        return result;
    }

    const DosResult<DosHandle> created = DosCreate(outputPath, 0);
    if (!created.Ok()) {
        DosClose(archive);
        return ExtractResult::FromCause(created.cause);
    }
    const DosHandle output = created.value;

    // A stream left in progress by an earlier extraction (one that failed)
    // must not run on into this one.
    ResetDecoder();
    uint16_t volume = 0;
    result = ExtractChunks(archive, output, archivePath, callback, header, userData, volume);
    DosClose(output);
    if (archive != kNoHandle) DosClose(archive);
    if (result.Ok()) {
        // The file is whole; a date or attribute that cannot be set does not undo it.
        ApplyFileDateTime(outputPath, header.dateTime);
        ApplyFileAttributes(outputPath, static_cast<uint8_t>(header.attributes & 0xFFu));
    }
    return result.InVolume(volume);
}

}  // namespace bootstrap
