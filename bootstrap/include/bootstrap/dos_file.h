// The bootstrap's DOS file primitives. Each gives what it made (a handle, a
// byte count) together with how it ended: DOS's error number and whatever the
// system said, kept at the moment of the failure.
#pragma once

#include <cstdint>

#include "platform/cause.h"

namespace bootstrap {

using DosHandle = int32_t;
inline constexpr DosHandle kNoHandle = -1;

// How a primitive ended: nothing known on success.
struct DosStatus {
    platform::Cause cause;

    bool Ok() const noexcept { return cause.error == platform::DosError::kNone; }
    platform::DosError Error() const noexcept { return cause.error; }
};

// What a primitive made, valid when it succeeded (a short write also carries
// its count beside kDiskFull).
template <class T>
struct DosResult : DosStatus {
    T value{};
};

DosResult<DosHandle> DosOpen(const char* path, uint16_t accessMode);   // 0 read, 1 write, 2 both
DosResult<DosHandle> DosCreate(const char* path, uint16_t attribute);  // creates or truncates
DosStatus DosClose(DosHandle handle);
DosResult<uint16_t> DosRead(DosHandle handle, void* buffer, uint16_t count);  // 0 at the end
// The bytes written; fewer than asked when the disk is full, kDiskFull then.
DosResult<uint16_t> DosWrite(DosHandle handle, const void* buffer, uint16_t count);
DosStatus DosDelete(const char* path);

}  // namespace bootstrap
