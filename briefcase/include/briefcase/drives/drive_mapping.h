// Drive mapping: the in-use marker of a briefcase, the drive-substitution
// command texts for its drive-letter directories, the discovery of fixed
// drives and of the briefcase drive.
//
// Internal operations: no export reaches them; the briefcase host and the
// tests call them through kwbriefcase. None reports a failure to its caller
// other than through an empty list, a result of 0 or the last status.
//
// The command texts are built and returned; nothing here runs them.
#pragma once

#include <cstdint>
#include <string>

#include "briefcase/common/briefcase_handle.h"

namespace kwdll {

// The marker file, directly in the briefcase root.
inline constexpr const char* kInUseMarkerName = "INUSE.FLG";
// The name of the briefcase directory FindBriefcaseDrive looks for.
inline constexpr const char* kBriefcaseDirectoryName = "BRIEFCAS";
// The warning for a drive-letter directory whose drive exists already.
inline constexpr const char* kDriveInUseWarning = "WARNING: Drive %c: already in use!\n";

// One record of a drive-letter list, built by appending at the tail. The
// operations here store one character and the NUL in name.
struct DriveLetterEntry {
    char name[128] = {};
    DriveLetterEntry* next = nullptr;
};

// One record of a fixed-drive list.
struct FixedDriveEntry {
    char letter = 0;         // upper case
    uint32_t freeBytes = 0;  // as KWDISKSPACEFREE reports it
    FixedDriveEntry* next = nullptr;
};

// --- In-use marker and drive-letter directories (operations of a briefcase) ---
//
// A handle whose root was refused as too long has nothing to work on: its
// lists are empty, IsInUse gives 0 and the other operations do nothing (the
// marker of an empty root would otherwise land in a drive's root directory).

// The one-character names in the briefcase root, in search order, found with
// the directory filter (so an ordinary file named E counts as well). Makes the
// noted current directory current again. Last status: Failure, the search's end.
// A failed allocation ends the list: the entries built so far are returned.
DriveLetterEntry* ListDriveLetterDirectories(const Briefcase& briefcase);

// One entry per character of the marker's first line; a line end is not a
// letter. Last status: the status of the read (Success; AtEndOfFile empty;
// FileNotOpen no marker).
DriveLetterEntry* ReadInUseLetters(const Briefcase& briefcase);

// Releases a list from either builder; null is fine.
void FreeDriveLetterList(DriveLetterEntry* list) noexcept;

// Creates the marker empty (or truncates it).
void MarkInUse(const Briefcase& briefcase);
// Removes the marker. Last status: Success when deleted, Failure when the marker
// could not be opened for writing or deleted.
void ClearInUse(const Briefcase& briefcase);
// 1 when the marker can be opened for reading, else 0.
uint16_t IsInUse(const Briefcase& briefcase);

// Removes one final line feed, in place. Returns the same text.
char* DropTrailingNewline(char* text) noexcept;

// "SUBST %s: %s\%s > NUL" with the name, the root and the name.
std::string SubstitutionText(const char* root, const char* name);
// "SUBST /D %c: > NUL" with the letter.
std::string RemovalText(char letter);
// Whether a drive-letter directory's drive exists: selects the drive the letter
// names (either case), sees whether it became current and selects the noted
// drive again. A character outside A-Z names no drive.
bool DriveSelectable(char letter);

// --- Drive discovery ---
//
// Drives come from the platform's drive table: A and B are removable, as on
// DOS; every other mapped letter is a fixed drive.

// The fixed drives in letter order, each with its free bytes. A failed
// allocation ends the list: the entries built so far are returned.
FixedDriveEntry* ListFixedDrives();
void FreeFixedDriveList(FixedDriveEntry* list) noexcept;
// True for a mapped letter (either case) other than A and B.
bool IsFixedDrive(char letter) noexcept;

// The first fixed drive whose root holds an entry named BRIEFCAS (directory or
// file), or 0. Makes the noted current directory current again; the roots of
// the drives it visited stay their drives' current directories.
char FindBriefcaseDrive();

// The highest mapped drive letter, or 0 when the table is empty.
char LastDriveLetter() noexcept;

}  // namespace kwdll
