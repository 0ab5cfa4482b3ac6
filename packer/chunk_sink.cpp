/*
 * Writes chunk data into the archive's volumes. Add fills the open chunk up to the first limit
 * reached (chunkSize, chunkLimit or the room left in the volume); StartChunk then closes that
 * chunk and opens the next, in a new volume file when no chunk with data fits in this one. Each
 * chunk header is written as zeros and overwritten by CloseChunk at its recorded offset once its
 * size and kind are known. Finish comes last and gives the final chunk the archive-ending kind.
 */
#include "chunk_sink.h"

#include <algorithm>
#include <limits>

#include "format/archive_format.h"
#include "packer/archive_writer.h"
#include "packer/same_file.h"

namespace packer {

namespace {

constexpr uint64_t kUnlimited = std::numeric_limits<uint64_t>::max();

}  // namespace

ChunkSink::ChunkSink(const ChunkLayout& layout, std::string archivePath, platform::FileHandle first,
                     uint64_t firstVolumeUsed, std::string protectedPath)
    : layout_(layout),
      archivePath_(std::move(archivePath)),
      protectedPath_(std::move(protectedPath)),
      first_(first),
      current_(first),
      used_(firstVolumeUsed) {
    volumes_.push_back(archivePath_);
    totalBytes_ = firstVolumeUsed;
}

// The first volume belongs to the caller, so only a continuation volume is closed here.
ChunkSink::~ChunkSink() {
    if (current_ != first_ && current_.IsOpen()) {
        platform::NativeClose(current_);
    }
}

uint64_t ChunkSink::VolumeRoom() const {
    if (layout_.volumeSize == 0) return kUnlimited;
    // Zero once the volume is full, never negative: with volumeSize 100 and used_ 100 no room is
    // left.
    return layout_.volumeSize > used_ ? layout_.volumeSize - used_ : 0;
}

bool ChunkSink::Fail(const std::string& what, uint16_t dosError) {
    error_ = what + " (DOS error " + std::to_string(dosError) + ")";
    return false;
}

bool ChunkSink::Add(std::span<const uint8_t> data) {
    while (!data.empty()) {
        // With chunkSize 1000 and 600 bytes already in the chunk, 400 more fit.
        const uint64_t chunkRoom =
            layout_.chunkSize == 0 ? kUnlimited : layout_.chunkSize - uint64_t{chunkData_};
        // The data size field holds 32 bits (readers of compressed chunks
        // count in signed 32 bits: the layout then says less).
        const uint64_t fieldRoom = layout_.chunkLimit > chunkData_
                                       ? uint64_t{layout_.chunkLimit} - chunkData_
                                       : uint64_t{0};
        // Also opens the first chunk on the first call; after StartChunk the limits are worked out
        // again.
        if (!chunkOpen_ || chunkRoom == 0 || fieldRoom == 0 || VolumeRoom() == 0) {
            if (!StartChunk()) return false;
            continue;
        }
        // Each write takes at most 1 GiB, so count fits 32 bits even when neither the volume nor
        // the chunk has a limit.
        const uint64_t n = std::min(
            {uint64_t{data.size()}, chunkRoom, fieldRoom, VolumeRoom(), uint64_t{1} << 30});
        uint32_t count = static_cast<uint32_t>(n);
        const uint16_t error = platform::NativeWrite(current_, data.data(), count);
        if (error != 0) return Fail("cannot write " + volumes_.back(), error);
        if (count != n) return Fail("disk full writing " + volumes_.back(), 39);
        chunkData_ += count;
        used_ += count;
        totalBytes_ += count;
        data = data.subspan(count);
    }
    return true;
}

// Closes the open chunk (as continuing this volume, or ending it when no other
// chunk with data fits) and opens the next one.
bool ChunkSink::StartChunk() {
    if (chunkOpen_) {
        // A chunk continues the volume only when another chunk header and at least one data byte
        // fit after it; otherwise it ends the volume and a new one starts.
        const bool roomHere = VolumeRoom() >= uint64_t{format::kChunkHeaderSize} + 1;
        if (!CloseChunk(roomHere ? layout_.continueKind : layout_.volumeEndKind)) return false;
        if (!roomHere && !NextVolume()) return false;
    }
    const uint8_t placeholder[format::kChunkHeaderSize] = {};
    uint32_t count = format::kChunkHeaderSize;
    const uint16_t error = platform::NativeWrite(current_, placeholder, count);
    if (error != 0) return Fail("cannot write " + volumes_.back(), error);
    if (count != format::kChunkHeaderSize) return Fail("disk full writing " + volumes_.back(), 39);
    // Writes are sequential, so the header's offset is the volume's byte count before it; in the
    // first volume that is just past the archive header.
    chunkOffset_ = used_;
    chunkData_ = 0;
    chunkOpen_ = true;
    used_ += count;
    totalBytes_ += count;
    ++chunks_;
    return true;
}

bool ChunkSink::CloseChunk(uint32_t kind) {
    format::ChunkHeader chunk{};
    std::copy(format::kChunkMagic.begin(), format::kChunkMagic.end(), chunk.magic);
    chunk.version = format::kArchiveVersion;
    chunk.kind = kind;
    chunk.dataSize = chunkData_;
    const auto header = format::ChunkHeaderBytes(chunk);
    const uint16_t error =
        platform::NativeWriteAt(current_, chunkOffset_, header.data(), format::kChunkHeaderSize);
    if (error != 0) return Fail("cannot write " + volumes_.back(), error);
    chunkOpen_ = false;
    return true;
}

bool ChunkSink::NextVolume() {
    // The first volume stays open for the caller's header rewrite.
    if (current_ != first_) {
        const uint16_t error = platform::NativeClose(current_);
        current_ = {};
        if (error != 0) return Fail("cannot close " + volumes_.back(), error);
    }
    current_ = {};
    // After the first volume, volumes_ holds one path, so the new file is number 2, <archive>.2.
    const std::string path = VolumePath(archivePath_, static_cast<uint32_t>(volumes_.size() + 1));
    if (IsSameFile(path, protectedPath_)) {
        error_ = "volume " + path + " would overwrite the input";
        return false;
    }
    const uint16_t error = platform::NativeCreate(path.c_str(), 0, current_);
    if (error != 0) return Fail("cannot create " + path, error);
    volumes_.push_back(path);
    // used_ counts the new volume from zero, while totalBytes_ keeps counting across all volumes.
    used_ = 0;
    return true;
}

bool ChunkSink::Finish() {
    // The last chunk needs a header even when no data came at all.
    if (!chunkOpen_ && !StartChunk()) return false;
    // The open chunk always ends the archive, whichever volume holds it.
    if (!CloseChunk(layout_.archiveEndKind)) return false;
    if (current_ != first_) {
        const uint16_t error = platform::NativeClose(current_);
        current_ = {};
        if (error != 0) return Fail("cannot close " + volumes_.back(), error);
    }
    return true;
}

}  // namespace packer
