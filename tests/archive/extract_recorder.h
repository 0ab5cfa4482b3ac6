// An ExtractCallback that records every call and answers as a test tells it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "archive_bytes.h"
#include "bootstrap/archive.h"

namespace archive_test {

struct RecordedCall {
    uint16_t size = 0;
    uint16_t volume = 0;
    uint32_t userData = 0;
    Bytes block;       // block calls
    std::string path;  // volume calls: the buffer as handed over
};

class ExtractRecorder {
  public:
    ExtractRecorder();
    ~ExtractRecorder();

    // Answer 0 to the block call with this index (0-based, counting block calls only).
    int refuseBlock = -1;
    // Answer 0 to volume changes from this volume number on.
    int refuseVolumeFrom = -1;
    // Rewrite the path buffer at volume N to volumePaths[N-1] when present.
    std::vector<std::string> volumePaths;

    std::vector<RecordedCall> calls;
    std::vector<RecordedCall> Blocks() const;
    std::vector<RecordedCall> VolumeChanges() const;

    bootstrap::ExtractResult Extract(const std::string& archive, const std::string& output,
                                     uint32_t userData = 7);

  private:
    static int16_t Callback(uint8_t* buffer, uint16_t size, bootstrap::ArchiveHeader* header,
                            uint16_t volume, uint32_t userData);
    int blockCalls_ = 0;
};

}  // namespace archive_test
