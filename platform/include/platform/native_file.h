// Host files by handle, for the bootstrap's DOS primitives and the archive
// writer. Every call reports a DOS error (kNone on success), never the
// system's own error code.
//
// Paths are native host paths; handles are not inherited by started programs.
#pragma once

#include <cstdint>

#include "platform/dos_error.h"
#include "platform/packed_date.h"

namespace platform {

// An open host file, or none. It holds the system's handle opaquely; copies
// refer to the same file, which is closed once, by NativeClose.
class FileHandle {
  public:
    constexpr FileHandle() noexcept = default;

    // The process's standard error stream (never closed by its users).
    static FileHandle StandardError() noexcept;

    // The handle as a number and back, for callers that keep DOS-style integer
    // handles; every supported system's handles fit in 32 bits.
    static constexpr FileHandle FromValue(intptr_t value) noexcept { return FileHandle(value); }
    constexpr intptr_t Value() const noexcept { return value_; }

    constexpr bool IsOpen() const noexcept { return value_ != kNone; }
    friend constexpr bool operator==(FileHandle, FileHandle) noexcept = default;

  private:
    static constexpr intptr_t kNone = -1;
    constexpr explicit FileHandle(intptr_t value) noexcept : value_(value) {}
    intptr_t value_ = kNone;
};

// DOS access codes: 0 read only, 1 write only, 2 read and write. Sharing bits
// above the low three are ignored; any other access code gives kInvalidAccessCode. Only
// regular files open: a directory, FIFO or device gives kAccessDenied, and a FIFO never
// makes the call wait.
DosError NativeOpen(const char* path, uint16_t accessMode, FileHandle& handle) noexcept;

// Creates the file, or truncates an existing one, open for reading and writing.
// Attribute bit 0x01 makes a new file read-only; the handle stays writable.
// Like NativeOpen it refuses anything but a regular file (kAccessDenied), without waiting.
DosError NativeCreate(const char* path, uint8_t attribute, FileHandle& handle) noexcept;

// Creates a new file, open for reading and writing; any existing name, a
// symbolic link included, gives kFileExists and is left alone.
DosError NativeCreateNew(const char* path, FileHandle& handle) noexcept;

DosError NativeClose(FileHandle handle) noexcept;

// Reads up to count bytes; count is set to the bytes read (0 at the end).
DosError NativeRead(FileHandle handle, void* buffer, uint32_t& count) noexcept;

// Writes count bytes; count is set to the bytes written. A full disk stops the
// write short, as under DOS: the bytes stored so far (perhaps 0) with kNone.
DosError NativeWrite(FileHandle handle, const void* buffer, uint32_t& count) noexcept;

// Writes count bytes at offset without moving the file position (all or an error).
DosError NativeWriteAt(FileHandle handle, uint64_t offset, const void* buffer,
                       uint32_t count) noexcept;

// Deletes a file (not a directory: kAccessDenied).
DosError NativeDelete(const char* path) noexcept;

// The open file's size in bytes.
DosError NativeFileSize(FileHandle handle, uint64_t& size) noexcept;

// The open file's modification time as packed DOS date and time (local time).
DosError NativeGetFileTime(FileHandle handle, PackedDateTime& modified) noexcept;

// Sets the open file's modification time from a packed DOS date and time; the
// access time is left alone.
DosError NativeSetFileTime(FileHandle handle, PackedDateTime modified) noexcept;

// Whether the handle is a terminal (progress lines are drawn only there).
bool NativeIsTerminal(FileHandle handle) noexcept;

}  // namespace platform
