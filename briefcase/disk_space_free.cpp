#include "briefcase/directory_primitives.h"
#include "platform/disk_free.h"
#include "platform/dos_text.h"

namespace kwdll {

uint32_t DiskSpaceFree(std::string_view path) {
    // The first character names the drive, in either case: 'A' is drive 1 of
    // the free-space query. An empty text (the terminating NUL) names none.
    const unsigned char first =
        path.empty() ? 0 : static_cast<unsigned char>(platform::AsciiUpper(path.front()));
    const unsigned drive = static_cast<uint8_t>(first - 64);
    // Drive number 0 would ask for the current drive; '@' names no drive.
    if (drive == 0) return 0;
    const platform::DiskFree figures = platform::GetDiskFree(drive);
    if (figures.sectorsPerCluster == 0xFFFF) return 0;
    // Unsigned 32-bit throughout: the product wraps modulo 2^32, never signed.
    uint32_t bytes = static_cast<uint32_t>(figures.availableClusters) * figures.bytesPerSector;
    bytes *= figures.sectorsPerCluster;
    return bytes;
}

}  // namespace kwdll
