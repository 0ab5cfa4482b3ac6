// Internal: opening files by host path, and streams over an open handle.
#pragma once

#include "win32.h"

#include <memory>
#include <string>

#include "platform/stream.h"

namespace platform::detail {

// A stream over an open file handle, which it owns from here on.
std::unique_ptr<Stream> StreamOnHandle(HANDLE file, bool text);

// The identity of an open file.
bool IdentityOfHandle(HANDLE file, FileIdentity& identity);

}  // namespace platform::detail
