// DOS error numbers, the vocabulary in which file failures are reported upward.
#pragma once

#include <cstdint>
#include <system_error>

namespace platform {

inline constexpr uint16_t kDosFileNotFound = 2;
inline constexpr uint16_t kDosPathNotFound = 3;
inline constexpr uint16_t kDosTooManyOpenFiles = 4;
inline constexpr uint16_t kDosAccessDenied = 5;
inline constexpr uint16_t kDosInvalidHandle = 6;
inline constexpr uint16_t kDosNotEnoughMemory = 8;
inline constexpr uint16_t kDosInvalidDrive = 15;
inline constexpr uint16_t kDosCurrentDirectory = 16;  // removing a current directory
inline constexpr uint16_t kDosNoMoreFiles = 18;
inline constexpr uint16_t kDosWriteProtect = 19;
inline constexpr uint16_t kDosGeneralFailure = 31;
inline constexpr uint16_t kDosDiskFull = 39;
inline constexpr uint16_t kDosFileExists = 80;
inline constexpr uint16_t kDosInvalidParameter = 87;

// The DOS error number of a system error as the standard library reports it
// (std::filesystem, say): 0 for none, 31 for anything without a DOS number.
uint16_t DosErrorOf(const std::error_code& error) noexcept;

}  // namespace platform
