// Status: the 16-bit result of every internal operation, and its texts.
//
// The table is header-only so that hosts print the same texts the library
// defines. FirstUnopenable, SecondUnopenable and Failure lie beyond the
// table and have no text.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <iosfwd>

namespace kwdll {

enum class Status : uint16_t {
    kSuccess = 0,
    kBadFileName = 1,
    kAtEndOfFile = 2,
    kFileNotOpen = 3,
    kErrorWriting = 4,
    kBadCommand = 5,
    kNotIdentical = 6,
    kBadParameter = 7,
    kBadBriefcasePath = 8,
    kNoDriveInPath = 9,
    kCopyFailed = 10,
    kIdentical = 11,
    kOfficeNewer = 12,
    kBriefcaseNewer = 13,
    kDifferentSizes = 14,
    kDifferentContents = 15,
    kNotInOffice = 16,
    kDestinationInUse = 17,
    kCopyCorrupted = 18,
    kNoAccessToTarget = 19,
    kInsufficientMemory = 20,
    // A list entry could not be allocated (inventory and reconciliation walks).
    kListAllocationFailed = 21,
    // The first or second file of a comparison cannot be opened.
    kFirstUnopenable = 22,
    kSecondUnopenable = 23,
    // -1 as a 16-bit word: a failed deletion, an unexpected comparison result.
    kFailure = 0xFFFF,
};

// The number of a status, for the C boundary and for texts that show it.
constexpr uint16_t StatusCode(Status status) noexcept {
    return static_cast<uint16_t>(status);
}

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

// The text of a status, or nullptr for one beyond the table (FirstUnopenable,
// SecondUnopenable, Failure).
constexpr const char* StatusText(Status status) noexcept {
    const uint16_t code = StatusCode(status);
    return code < kStatusTexts.size() ? kStatusTexts[code] : nullptr;
}

// "BadFileName (1)", or "unnamed (N)" for a number that is not a status; for
// diagnostics and test failure messages.
std::ostream& operator<<(std::ostream& out, Status status);

}  // namespace kwdll
