// Texts between the 8-bit interface (the system code page, as the exports'
// paths come) and the wide (UTF-16) system calls, and Windows errors in DOS
// terms.
#pragma once

#include "win32.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dos_error.h"

namespace platform::detail {

std::wstring Wide(std::string_view text);
std::string Narrow(std::wstring_view text);

// A Windows error code as a DOS error: the file errors of Windows are DOS's
// own numbers; the few later ones map to their DOS meaning, anything else
// unknown to kGeneralFailure.
DosError DosErrorFromWindows(DWORD error) noexcept;
// The DOS error of the calling thread's last Windows error, noted as the
// cause (platform/cause.h) with the Windows code.
DosError LastDosError() noexcept;

}  // namespace platform::detail
