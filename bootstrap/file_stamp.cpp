/*
 * Gives an extracted file the recorded date, time and attribute byte. Each function returns the
 * failing cause, or an empty status on success.
 */
#include "file_stamp.h"

#include <string>

#include "platform/attributes.h"
#include "platform/native_file.h"

namespace bootstrap {

DosStatus ApplyFileDateTime(const char* path, uint32_t dateTime) {
    // The file must be opened to set its time, and it is closed again whether or not the time was
    // set.
    const DosResult<DosHandle> opened = DosOpen(path, 2);
    if (!opened.Ok()) return opened;
    const platform::DosError error = platform::NativeSetFileTime(
        platform::FileHandle::FromValue(opened.value),
        {static_cast<uint16_t>(dateTime >> 16), static_cast<uint16_t>(dateTime & 0xFFFFu)});
    DosClose(opened.value);
    if (error != platform::DosError::kNone) return {platform::CauseOf(error)};
    return {};
}

DosStatus ApplyFileAttributes(const char* path, uint8_t attributes) {
    const platform::DosError error = platform::SetHostAttributes(std::string(path), attributes);
    if (error != platform::DosError::kNone) return {platform::CauseOf(error)};
    return {};
}

}  // namespace bootstrap
