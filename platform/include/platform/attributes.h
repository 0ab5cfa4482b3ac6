// DOS attribute bytes of host files.
//
// Directory 0x10; read-only 0x01 when the owner's write bit is clear; hidden
// 0x02 for names starting with a dot; archive 0x20 for regular files. The
// extended attribute user.DOSATTRIB ("0x22") supplies the hidden, system and
// archive bits where present.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dos_error.h"
#include "platform/packed_date.h"

namespace platform {

// On a DOS path. Results are DOS errors.
DosError GetAttributes(std::string_view path, uint8_t& attributes);
DosError SetAttributes(std::string_view path, uint8_t attributes);

// The same on a host path.
DosError GetHostAttributes(const std::string& hostPath, uint8_t& attributes);
// Sets or clears the owner's write bit and writes user.DOSATTRIB where the file
// system allows it; where it does not, only the read-only bit is kept, silently.
DosError SetHostAttributes(const std::string& hostPath, uint8_t attributes);

// Sets a host file's modification time from a packed date and time (the
// access time is left alone).
DosError SetHostDateTime(const std::string& hostPath, PackedDateTime modified);

}  // namespace platform
