// Names a FAT file system cannot hold. fusefat writes such a name as it is
// and damages the folder; the kernel drivers drop trailing spaces and dots,
// so that two names meet in one entry. They are refused before anything is
// written. Pure text: whether a folder is on FAT is OnFatFileSystem's answer.
#pragma once

#include <string>
#include <string_view>

namespace platform {

enum class FatNameFault : unsigned char {
    kNone,
    kLeadingSpace,
    kTrailingSpace,
    kTrailingDot,
    kForbiddenCharacter,  // * ? " < > | : (held says which)
    kControlCharacter,    // a byte below 0x20 (held says which)
    kDeviceName,          // CON, PRN, AUX, NUL, COM1-9, LPT1-9, with or without an extension
};

struct FatNameProblem {
    FatNameFault fault = FatNameFault::kNone;
    char held = '\0';  // the character, for kForbiddenCharacter and kControlCharacter
    explicit operator bool() const noexcept { return fault != FatNameFault::kNone; }
    bool operator==(const FatNameProblem&) const = default;
};

// The first fault of one name (a single component, no separators), in the
// order above; kNone for a name FAT holds as it is.
FatNameProblem FatNameProblemOf(std::string_view name) noexcept;

// "its name has a leading space, which a FAT stick cannot hold"; empty for
// kNone. A folder's problem reads "its folder's name ...".
std::string FatNameText(const FatNameProblem& problem, bool folder = false);

// True when the folder of a DOS path (its deepest part that exists, when the
// path is still to be made) lies on a FAT file system: vfat, msdos or exfat,
// by the kernel or through FUSE.
bool OnFatFileSystem(std::string_view dosPath);

}  // namespace platform
