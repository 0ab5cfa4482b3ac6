// The library-wide variables: the last status and the two transfer buffers.
//
// They are the only state the library keeps between calls. Both are zero when
// the library is loaded. Calls never overlap (one host thread, one call at a
// time), so no locking is needed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "briefcase/common/status_codes.h"

namespace kwdll {

inline constexpr size_t kTransferBufferSize = 16384;

// The last status: the five status-mapping exports store their code here, and
// TrackedFile::Write and TrackedFile::CloseAndDelete store their outcome.
Status LastStatus() noexcept;
void SetLastStatus(Status status) noexcept;

// The two transfer buffers: 0 is the first (copy source, compared file), 1 the
// second (the other file of a comparison).
std::span<uint8_t, kTransferBufferSize> TransferBuffer(int index) noexcept;

// Clears the last status and both buffers, as loading the library does.
void ResetLibraryState() noexcept;

// What the module does when the system loads and unloads it: the system's
// load hook in kwdll_module.cpp calls these (an ELF constructor and destructor
// here; DllMain's attach and detach on Windows).
void OnModuleLoad() noexcept;
void OnModuleUnload() noexcept;

}  // namespace kwdll
