// Internal: a stream's file access over an open Windows file handle.
#pragma once

#include "win32.h"

#include <memory>

#include "host_file.h"
#include "platform/stream.h"

namespace platform::detail {

// Owns file and closes it.
std::unique_ptr<HostFile> HandleFileOf(HANDLE file);

// A binary stream for reading and writing over file, a file just created
// empty. The stream owns file and closes it.
std::unique_ptr<Stream> StreamOnNewFile(HANDLE file);

// The identity of an open file.
bool IdentityOfHandle(HANDLE file, FileIdentity& identity);

}  // namespace platform::detail
