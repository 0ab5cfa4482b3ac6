// A drive's free space from the system's free-space call.
#include "free_bytes.h"
#include "platform/drives.h"
#include "win32.h"

namespace platform::detail {

std::optional<FreeBytes> SystemFreeBytes(int drive) {
    if (!IsDriveMapped(drive)) return std::nullopt;
    const wchar_t root[] = {static_cast<wchar_t>(L'A' + drive), L':', L'\\', 0};
    ULARGE_INTEGER available{}, total{}, free{};
    // No critical-error box for a drive without a medium.
    const UINT mode = ::SetErrorMode(SEM_FAILCRITICALERRORS);
    const bool ok = ::GetDiskFreeSpaceExW(root, &available, &total, &free) != 0;
    ::SetErrorMode(mode);
    if (!ok) return std::nullopt;
    // What this user may use (quotas included), as a user of the drive would get.
    return FreeBytes{available.QuadPart, total.QuadPart};
}

}  // namespace platform::detail
