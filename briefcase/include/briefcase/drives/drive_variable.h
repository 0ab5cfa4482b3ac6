// KWDLL_DRIVES: the drive table the library's hosts name in the environment
// ("C=/home/me/office;A=/media/usb"). Platform reads no variable; the library's
// start and the briefcase program hand this reader to it as the table's source.
#pragma once

#include <optional>
#include <string>

#include "platform/drives.h"

namespace kwdll {

// The table KWDLL_DRIVES names: C=/ when unset or empty, nullopt on bad syntax
// (the reason in *error).
std::optional<platform::DriveTable> DriveTableFromEnvironment(std::string* error = nullptr);

// Names DriveTableFromEnvironment as platform's source: the variable is read
// when the drives are first used, so a host may set it after loading the
// library and before its first call. An unparsable value maps no drive.
void UseDriveVariable() noexcept;

}  // namespace kwdll
