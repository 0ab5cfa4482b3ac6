#include "bootstrap/dos_file.h"

#include "platform/dos_error.h"
#include "platform/native_file.h"

namespace bootstrap {

namespace {

// The cause of a failed platform call: what it noted, when it noted this error.
platform::Cause FailureCause(platform::DosError error) {
    return error == platform::DosError::kNone ? platform::Cause() : platform::CauseOf(error);
}

DosResult<DosHandle> HandleResult(platform::DosError error, platform::FileHandle handle) {
    DosResult<DosHandle> result;
    result.cause = FailureCause(error);
    result.value = result.Ok() ? static_cast<DosHandle>(handle.Value()) : kNoHandle;
    return result;
}

}  // namespace

DosResult<DosHandle> DosOpen(const char* path, uint16_t accessMode) {
    platform::FileHandle handle;
    const platform::DosError error = platform::NativeOpen(path, accessMode, handle);
    return HandleResult(error, handle);
}

DosResult<DosHandle> DosCreate(const char* path, uint16_t attribute) {
    platform::FileHandle handle;
    const platform::DosError error =
        platform::NativeCreate(path, static_cast<uint8_t>(attribute & 0xFFu), handle);
    return HandleResult(error, handle);
}

DosStatus DosClose(DosHandle handle) {
    return {FailureCause(platform::NativeClose(platform::FileHandle::FromValue(handle)))};
}

DosResult<uint16_t> DosRead(DosHandle handle, void* buffer, uint16_t count) {
    uint32_t n = count;
    DosResult<uint16_t> result;
    result.cause =
        FailureCause(platform::NativeRead(platform::FileHandle::FromValue(handle), buffer, n));
    if (result.Ok()) result.value = static_cast<uint16_t>(n);
    return result;
}

DosResult<uint16_t> DosWrite(DosHandle handle, const void* buffer, uint16_t count) {
    uint32_t n = count;
    DosResult<uint16_t> result;
    result.cause =
        FailureCause(platform::NativeWrite(platform::FileHandle::FromValue(handle), buffer, n));
    if (!result.Ok()) return result;
    result.value = static_cast<uint16_t>(n);
    // A short write is a full disk: the count says how much was stored, and
    // the cause names why for whoever reports the failure.
    if (n < count) result.cause = platform::Cause(platform::DosError::kDiskFull, 0);
    return result;
}

DosStatus DosDelete(const char* path) {
    return {FailureCause(platform::NativeDelete(path))};
}

}  // namespace bootstrap
