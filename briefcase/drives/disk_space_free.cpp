#include "briefcase/common/directory_primitives.h"
#include "platform/disk_free.h"
#include "platform/dos_text.h"

namespace kwdll {

uint32_t DiskSpaceFree(std::string_view path) {
    // The first character names the drive, in either case. DOS's free-space
    // call numbers drives from 1 (A), its 0 being the current drive, which the
    // character before 'A' would name: here '@', like any other non-letter
    // and the empty text (the terminating NUL), names no drive.
    const char first = path.empty() ? '\0' : platform::AsciiUpper(path.front());
    if (first < 'A' || first > 'Z') return 0;
    const platform::DiskFree figures = platform::GetDiskFree(first - 'A');
    if (figures.sectorsPerCluster == 0xFFFF) return 0;
    // Unsigned 32-bit throughout: the product wraps modulo 2^32, never signed.
    uint32_t bytes = static_cast<uint32_t>(figures.availableClusters) * figures.bytesPerSector;
    bytes *= figures.sectorsPerCluster;
    return bytes;
}

}  // namespace kwdll
