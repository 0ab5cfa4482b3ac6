// The bootstrap's DOS file primitives and the program-wide last DOS error.
//
// Every primitive except DosDelete first clears LastDosError; on failure each
// stores the DOS error number there and returns -1 (DosDelete returns the
// error number itself).
#pragma once

#include <cstdint>

namespace bootstrap {

using DosHandle = int32_t;

// Program-wide: the DOS error of the most recent primitive that set or cleared it.
extern int16_t LastDosError;

DosHandle DosOpen(const char* path, uint16_t accessMode);   // 0 read, 1 write, 2 both
DosHandle DosCreate(const char* path, uint16_t attribute);  // creates or truncates
int16_t DosClose(DosHandle handle);
int32_t DosRead(DosHandle handle, void* buffer, uint16_t count);  // bytes read, 0 at end
// Bytes written; fewer than asked when the disk is full, LastDosError then 39.
int32_t DosWrite(DosHandle handle, const void* buffer, uint16_t count);
int16_t DosDelete(const char* path);

}  // namespace bootstrap
