// Lays a stream of chunk data out as "CHNK" chunks over volume files.
//
// A chunk's kind depends on what follows it, so each chunk header is written
// as a placeholder and filled in once the next data (or the end) shows whether
// the chunk continues the volume, ends it, or ends the archive.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/native_file.h"

namespace packer {

struct ChunkLayout {
    uint32_t chunkSize = 0;   // 0: no limit
    uint64_t volumeSize = 0;  // 0: no limit
    uint32_t continueKind = 5;
    uint32_t volumeEndKind = 1;
    uint32_t archiveEndKind = 0;
    // The most data one chunk may hold, whatever chunkSize says.
    uint32_t chunkLimit = 0xFFFFFFFFu;
};

class ChunkSink {
  public:
    // The first volume is already open, with firstVolumeUsed bytes (the archive
    // header) written. No continuation volume may replace protectedPath (the input).
    ChunkSink(const ChunkLayout& layout, std::string archivePath, platform::FileHandle first,
              uint64_t firstVolumeUsed, std::string protectedPath);
    ~ChunkSink();
    ChunkSink(const ChunkSink&) = delete;
    ChunkSink& operator=(const ChunkSink&) = delete;

    // False on a write failure; error() then says what failed.
    bool Add(std::span<const uint8_t> data);
    // Ends the archive (an empty last chunk when no data came) and closes the
    // volumes after the first, which stays open for the caller.
    bool Finish();

    const std::vector<std::string>& volumes() const { return volumes_; }
    uint64_t chunks() const { return chunks_; }
    uint64_t totalBytes() const { return totalBytes_; }
    const std::string& error() const { return error_; }

  private:
    bool StartChunk();
    bool CloseChunk(uint32_t kind);
    bool NextVolume();
    bool Fail(const std::string& what, uint16_t dosError);
    uint64_t VolumeRoom() const;

    ChunkLayout layout_;
    std::string archivePath_;
    std::string protectedPath_;
    platform::FileHandle first_;
    platform::FileHandle current_;
    uint64_t used_;  // bytes in the current volume
    bool chunkOpen_ = false;
    uint64_t chunkOffset_ = 0;
    uint32_t chunkData_ = 0;
    uint64_t chunks_ = 0;
    uint64_t totalBytes_ = 0;
    std::vector<std::string> volumes_;
    std::string error_;
};

}  // namespace packer
