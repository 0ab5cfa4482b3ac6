// A drive's free space from statvfs.
#include <sys/statvfs.h>

#include <limits>

#include "drive_state.h"
#include "free_bytes.h"
#include "platform/drives.h"

namespace platform::detail {

namespace {

// blocks * blockSize, saturating instead of wrapping.
uint64_t Bytes(uint64_t blocks, uint64_t blockSize) {
    if (blockSize != 0 && blocks > std::numeric_limits<uint64_t>::max() / blockSize)
        return std::numeric_limits<uint64_t>::max();
    return blocks * blockSize;
}

}  // namespace

std::optional<FreeBytes> SystemFreeBytes(int drive) {
    const DriveState& state = State();
    if (!Mapped(state, drive)) return std::nullopt;
    struct statvfs fs {};
    if (::statvfs(state.table.roots[static_cast<size_t>(drive)].c_str(), &fs) != 0)
        return std::nullopt;
    // Unprivileged free space (f_bavail), as a user of the drive would get.
    return FreeBytes{Bytes(fs.f_bavail, fs.f_frsize), Bytes(fs.f_blocks, fs.f_frsize)};
}

}  // namespace platform::detail
