// libFuzzer target: ExtractArchive on arbitrary bytes as the first volume.
// A volume change names a second file holding the bytes after the first
// "VOL2" marker, so continuation volumes are reached too.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bootstrap/archive.h"
#include "bootstrap/dos_file.h"
#include "platform/native_file.h"
#include "platform/temp_files.h"

namespace {

std::string gArchive, gSecond, gOutput;

bool WriteFile(const std::string& path, const uint8_t* data, size_t size) {
    platform::FileHandle h;
    if (platform::NativeCreate(path.c_str(), 0, h) != 0) return false;
    uint32_t n = static_cast<uint32_t>(size);
    const bool ok = platform::NativeWrite(h, data, n) == 0 && n == size;
    platform::NativeClose(h);
    return ok;
}

int16_t Callback(uint8_t* buffer, uint16_t size, bootstrap::ArchiveHeader*, uint16_t volume,
                 uint32_t) {
    if (volume == 0) return 1;
    if (volume > 3) return 0;
    if (volume == 1) {
        std::memset(buffer, 0, size);
        std::memcpy(buffer, gSecond.c_str(), gSecond.size());
    }
    return 1;
}

void RemoveScratch() {
    for (const std::string& path : {gArchive, gSecond, gOutput}) bootstrap::DosDelete(path.c_str());
    platform::RemoveTempDirectoryIfEmpty(gArchive);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (gArchive.empty()) {
        if (platform::CreatePrivateTempFile("FUZ", gArchive) != 0) std::abort();
        gSecond = gArchive + ".2";
        gOutput = gArchive + ".out";
        std::atexit(RemoveScratch);
    }
    size_t firstSize = size;
    for (size_t i = 0; i + 4 <= size; ++i) {
        if (std::memcmp(data + i, "VOL2", 4) == 0) {
            firstSize = i;
            break;
        }
    }
    if (!WriteFile(gArchive, data, firstSize)) std::abort();
    const size_t rest = firstSize + 4 <= size ? firstSize + 4 : size;
    if (!WriteFile(gSecond, data + rest, size - rest)) std::abort();
    bootstrap::ExtractArchive(gArchive.c_str(), gOutput.c_str(), &Callback, 0);
    // A success may have made the output read-only; the next run recreates it.
    bootstrap::DosDelete(gOutput.c_str());
    return 0;
}
