// Internal: the attribute byte of a host entry, shared by the attribute
// services and the directory search.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <string_view>

namespace platform::detail {

// What the entry's type, mode and name say: 0x10 directory, 0x20 regular
// file, 0x01 when the owner's write bit is clear, 0x02 for a name starting
// with a dot ("." and ".." excepted).
uint8_t NaturalAttributes(const struct stat& st, std::string_view name) noexcept;

// Result of reading user.DOSATTRIB.
enum class DosAttribRead { kPresent, kAbsent, kUnsupported };

// Reads user.DOSATTRIB ("0x22": text, hexadecimal) of a host path, following
// symbolic links. Text that does not parse counts as absent.
DosAttribRead ReadDosAttrib(const char* hostPath, uint8_t& value) noexcept;

// The same for the entry name of the directory open as dirFd, looked up
// relative to it (one component instead of the whole path) where the kernel
// can; hostPath names the same entry for kernels that cannot.
DosAttribRead ReadDosAttribAt(int dirFd, const char* name, const char* hostPath,
                              uint8_t& value) noexcept;

// The natural attributes with hidden, system and archive taken from
// user.DOSATTRIB where present.
uint8_t MergeDosAttrib(uint8_t natural, uint8_t stored) noexcept;

}  // namespace platform::detail
