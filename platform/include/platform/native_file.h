// Host files by handle, for the bootstrap's DOS primitives and the archive
// writer. Every call reports a DOS error number (0 on success), never errno.
//
// Paths are native host paths; handles are host descriptors opened close-on-exec.
#pragma once

#include <cstdint>

namespace platform {

using NativeHandle = int32_t;
inline constexpr NativeHandle kNoNativeHandle = -1;
inline constexpr NativeHandle kStandardError = 2;

// DOS access codes: 0 read only, 1 write only, 2 read and write. Sharing bits
// above the low three are ignored; any other access code gives 12. Only
// regular files open: a directory, FIFO or device gives 5, and a FIFO never
// makes the call wait.
uint16_t NativeOpen(const char* path, uint16_t accessMode, NativeHandle& handle) noexcept;

// Creates the file, or truncates an existing one, open for reading and writing.
// Attribute bit 0x01 makes a new file read-only; the handle stays writable.
// Like NativeOpen it refuses anything but a regular file (5), without waiting.
uint16_t NativeCreate(const char* path, uint8_t attribute, NativeHandle& handle) noexcept;

// Creates a new file, open for reading and writing; any existing name, a
// symbolic link included, gives 80 and is left alone.
uint16_t NativeCreateNew(const char* path, NativeHandle& handle) noexcept;

uint16_t NativeClose(NativeHandle handle) noexcept;

// Reads up to count bytes; count is set to the bytes read (0 at the end).
uint16_t NativeRead(NativeHandle handle, void* buffer, uint32_t& count) noexcept;

// Writes count bytes; count is set to the bytes written. A full disk stops the
// write short, as under DOS: the bytes stored so far (perhaps 0) with error 0.
uint16_t NativeWrite(NativeHandle handle, const void* buffer, uint32_t& count) noexcept;

// Writes count bytes at offset without moving the file position (all or an error).
uint16_t NativeWriteAt(NativeHandle handle, uint64_t offset, const void* buffer,
                       uint32_t count) noexcept;

// Deletes a file (not a directory: 5).
uint16_t NativeDelete(const char* path) noexcept;

// The open file's size in bytes.
uint16_t NativeFileSize(NativeHandle handle, uint64_t& size) noexcept;

// The open file's modification time as packed DOS date and time (local time).
uint16_t NativeGetFileTime(NativeHandle handle, uint16_t& date, uint16_t& time) noexcept;

// Sets the open file's modification time from a packed DOS date and time; the
// access time is left alone.
uint16_t NativeSetFileTime(NativeHandle handle, uint16_t date, uint16_t time) noexcept;

// Whether the handle is a terminal (progress lines are drawn only there).
bool NativeIsTerminal(NativeHandle handle) noexcept;

}  // namespace platform
