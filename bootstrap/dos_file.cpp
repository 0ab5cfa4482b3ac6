#include "bootstrap/dos_file.h"

#include "platform/dos_error.h"
#include "platform/native_file.h"

namespace bootstrap {

int16_t LastDosError = 0;

namespace {

// Stores a failure's DOS error number and gives the primitives' failure result.
int32_t Fail(uint16_t error) {
    LastDosError = static_cast<int16_t>(error);
    return -1;
}

}  // namespace

DosHandle DosOpen(const char* path, uint16_t accessMode) {
    LastDosError = 0;
    platform::FileHandle handle;
    const uint16_t error = platform::NativeOpen(path, accessMode, handle);
    return error != 0 ? Fail(error) : static_cast<DosHandle>(handle.Value());
}

DosHandle DosCreate(const char* path, uint16_t attribute) {
    LastDosError = 0;
    platform::FileHandle handle;
    const uint16_t error =
        platform::NativeCreate(path, static_cast<uint8_t>(attribute & 0xFFu), handle);
    return error != 0 ? Fail(error) : static_cast<DosHandle>(handle.Value());
}

int16_t DosClose(DosHandle handle) {
    LastDosError = 0;
    const uint16_t error = platform::NativeClose(platform::FileHandle::FromValue(handle));
    return error != 0 ? static_cast<int16_t>(Fail(error)) : int16_t{0};
}

int32_t DosRead(DosHandle handle, void* buffer, uint16_t count) {
    LastDosError = 0;
    uint32_t n = count;
    const uint16_t error = platform::NativeRead(platform::FileHandle::FromValue(handle), buffer, n);
    return error != 0 ? Fail(error) : static_cast<int32_t>(n);
}

int32_t DosWrite(DosHandle handle, const void* buffer, uint16_t count) {
    LastDosError = 0;
    uint32_t n = count;
    const uint16_t error =
        platform::NativeWrite(platform::FileHandle::FromValue(handle), buffer, n);
    if (error != 0) return Fail(error);
    // A short write is a full disk: the count says how much was stored, and
    // the last error names the cause for whoever reports the failure.
    if (n < count) LastDosError = static_cast<int16_t>(platform::kDosDiskFull);
    return static_cast<int32_t>(n);
}

int16_t DosDelete(const char* path) {
    const uint16_t error = platform::NativeDelete(path);
    if (error != 0) LastDosError = static_cast<int16_t>(error);
    return static_cast<int16_t>(error);
}

}  // namespace bootstrap
