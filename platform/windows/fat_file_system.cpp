// Whether a folder lies on FAT: the file system its volume reports.
#include "win32.h"

#include "platform/dos_text.h"
#include "platform/drives.h"
#include "platform/fat_names.h"
#include "system_text.h"

namespace platform {

// FullPath makes a relative or drive-relative DOS path full before the volume lookup. Any failed
// step gives false rather than an error.
bool OnFatFileSystem(std::string_view dosPath) {
    const std::optional<std::string> full = FullPath(dosPath);
    if (!full) return false;
    wchar_t volume[MAX_PATH + 1] = {};
    // GetVolumeInformationW takes a volume root, not any folder, so the folder's volume mount path
    // is found first.
    if (!::GetVolumePathNameW(detail::Wide(*full).c_str(), volume, MAX_PATH)) return false;
    wchar_t type[MAX_PATH + 1] = {};
    if (!::GetVolumeInformationW(volume, nullptr, 0, nullptr, nullptr, nullptr, type, MAX_PATH))
        return false;
    const std::string name = AsciiUpper(detail::Narrow(type));
    // Only these three reported names count as FAT. NTFS and every other name give false.
    return name == "FAT" || name == "FAT32" || name == "EXFAT";
}

}  // namespace platform
