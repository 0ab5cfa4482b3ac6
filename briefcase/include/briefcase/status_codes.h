// Status codes: the 16-bit result of every internal operation, and their texts.
//
// The table is header-only so that hosts print the same texts the library
// defines. Codes 22, 23 and 0xFFFF lie beyond the table and have no text.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace kwdll {

inline constexpr uint16_t kStatusSuccess = 0;
inline constexpr uint16_t kStatusBadFileName = 1;
inline constexpr uint16_t kStatusAtEndOfFile = 2;
inline constexpr uint16_t kStatusFileNotOpen = 3;
inline constexpr uint16_t kStatusErrorWriting = 4;
inline constexpr uint16_t kStatusBadCommand = 5;
inline constexpr uint16_t kStatusNotIdentical = 6;
inline constexpr uint16_t kStatusBadParameter = 7;
inline constexpr uint16_t kStatusBadBriefcasePath = 8;
inline constexpr uint16_t kStatusNoDriveInPath = 9;
inline constexpr uint16_t kStatusCopyFailed = 10;
inline constexpr uint16_t kStatusIdentical = 11;
inline constexpr uint16_t kStatusOfficeNewer = 12;
inline constexpr uint16_t kStatusBriefcaseNewer = 13;
inline constexpr uint16_t kStatusDifferentSizes = 14;
inline constexpr uint16_t kStatusDifferentContents = 15;
inline constexpr uint16_t kStatusNotInOffice = 16;
inline constexpr uint16_t kStatusDestinationInUse = 17;
inline constexpr uint16_t kStatusCopyCorrupted = 18;
inline constexpr uint16_t kStatusNoAccessToTarget = 19;
inline constexpr uint16_t kStatusInsufficientMemory = 20;
// A list entry could not be allocated (inventory and reconciliation walks).
inline constexpr uint16_t kStatusListAllocationFailed = 21;
// The first or second file of a comparison cannot be opened.
inline constexpr uint16_t kStatusFirstUnopenable = 22;
inline constexpr uint16_t kStatusSecondUnopenable = 23;
// -1 as a 16-bit word: a failed deletion, an unexpected comparison result.
inline constexpr uint16_t kStatusFailure = 0xFFFF;

// The texts, in code order. "Insufficent" is the library's own spelling and
// stays as it is: hosts may match on it.
inline constexpr std::array<const char*, 22> kStatusTexts = {
    "Success",
    "Bad file name",
    "At end of file",
    "File not open",
    "Error writing to file",
    "Bad command",
    "Files are not identical",
    "Bad parameter passed to function",
    "Path to briefcase is invalid",
    "No drive in path",
    "Copy failed",
    "Files are identical",
    "Office file is newer",
    "Briefcase file is newer",
    "Files are different sizes",
    "Files have different contents",
    "File is not in office",
    "Destination file is in use",
    "Copy was corrupted",
    "No access to target file",
    "Insufficent memory",
    "",
};

// The text of a code, or nullptr for a code beyond the table (22, 23, 0xFFFF).
constexpr const char* StatusText(uint16_t code) noexcept {
    return code < kStatusTexts.size() ? kStatusTexts[code] : nullptr;
}

}  // namespace kwdll
