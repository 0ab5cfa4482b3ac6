// Writes installer archives: one input file into an "ARCV" header and "CHNK"
// chunks, stored or LZHUF-compressed, split over volume files when asked.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "packer/lzhuf_encoder.h"

namespace packer {

struct ArchiveWriterOptions {
    bool compress = false;
    // Data bytes per chunk (compressed bytes when compressing); 0: no limit.
    uint32_t chunkSize = 0;
    // Largest size of one volume file, headers included; 0: a single volume.
    uint64_t volumeSize = 0;
    // Kinds written: a chunk followed by another in the same volume (any value
    // but 0 to 3 and 0xFFFFFFFF), a chunk ending a volume (1 or 2), the chunk
    // ending the archive (0 or 3).
    uint32_t continueKind = 5;
    uint32_t volumeEndKind = 1;
    uint32_t archiveEndKind = 0;
    // The name recorded in the header (at most 255 bytes); empty: the input's file name.
    std::string name;
    LzhufEncoderOptions encoder;
    // Called as the input is read: (bytes read, input size).
    std::function<void(uint64_t, uint64_t)> progress;
};

struct ArchiveWriteResult {
    bool ok = false;
    std::string error;                 // what went wrong, when !ok
    std::vector<std::string> volumes;  // the files written, in order
    uint32_t fileSize = 0;
    uint32_t checkValue = 0;
    uint64_t chunks = 0;
    uint64_t archiveBytes = 0;  // all volumes together
};

// The path of volume number (1-based): the archive path itself, then
// "<archive>.2", "<archive>.3", ... for the continuation volumes.
std::string VolumePath(const std::string& archivePath, uint32_t number);

// Writes inputPath as an archive at archivePath (and its continuation volumes).
// On failure nothing it created is left behind.
ArchiveWriteResult WriteArchive(const std::string& inputPath, const std::string& archivePath,
                                const ArchiveWriterOptions& options);

}  // namespace packer
