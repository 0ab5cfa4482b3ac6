// File times (UTC, 100 ns steps since 1601) in the packed DOS form, by the
// same local-time rules as PackTime and UnpackTime.
#pragma once

#include "win32.h"

#include "platform/packed_date.h"

namespace platform::detail {

PackedDateTime PackFileTime(const FILETIME& time) noexcept;
FILETIME FileTimeOfPacked(PackedDateTime packed) noexcept;

}  // namespace platform::detail
