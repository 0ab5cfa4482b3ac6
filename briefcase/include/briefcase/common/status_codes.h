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
    Success = 0,
    BadFileName = 1,
    AtEndOfFile = 2,
    FileNotOpen = 3,
    ErrorWriting = 4,
    BadCommand = 5,
    NotIdentical = 6,
    BadParameter = 7,
    BadBriefcasePath = 8,
    NoDriveInPath = 9,
    CopyFailed = 10,
    Identical = 11,
    OfficeNewer = 12,
    BriefcaseNewer = 13,
    DifferentSizes = 14,
    DifferentContents = 15,
    NotInOffice = 16,
    DestinationInUse = 17,
    CopyCorrupted = 18,
    NoAccessToTarget = 19,
    InsufficientMemory = 20,
    // A list entry could not be allocated (inventory and reconciliation walks).
    ListAllocationFailed = 21,
    // The first or second file of a comparison cannot be opened.
    FirstUnopenable = 22,
    SecondUnopenable = 23,
    // -1 as a 16-bit word: a failed deletion, an unexpected comparison result.
    Failure = 0xFFFF,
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
