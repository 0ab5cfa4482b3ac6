// Internal: the per-drive current directories the system keeps in the hidden
// "=X:" variables of the environment.
#pragma once

#include <string>

namespace platform::detail {

// Keeps a drive's current directory in its "=X:" variable, where the system
// looks for it once another drive is current.
void RememberCurrentDirectory(int drive, const std::wstring& directory);

}  // namespace platform::detail
