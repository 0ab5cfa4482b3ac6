#include "file_stamp.h"

#include <string>

#include "bootstrap/dos_file.h"
#include "platform/attributes.h"
#include "platform/native_file.h"

namespace bootstrap {

void ApplyFileDateTime(const char* path, uint32_t dateTime) {
    const DosHandle handle = DosOpen(path, 2);
    if (handle == -1) return;
    const platform::DosError error = platform::NativeSetFileTime(
        platform::FileHandle::FromValue(handle),
        {static_cast<uint16_t>(dateTime >> 16), static_cast<uint16_t>(dateTime & 0xFFFFu)});
    DosClose(handle);
    if (error != platform::DosError::kNone)
        LastDosError = static_cast<int16_t>(platform::DosErrorNumber(error));
}

void ApplyFileAttributes(const char* path, uint8_t attributes) {
    LastDosError = static_cast<int16_t>(
        platform::DosErrorNumber(platform::SetHostAttributes(std::string(path), attributes)));
}

}  // namespace bootstrap
