// Drive substitution: the command texts that would substitute a briefcase's
// drive-letter directories for their drives and remove such substitutions,
// and the drive test behind the warning for a drive that exists.
#include <cstdio>
#include <string>

#include "briefcase/drives/drive_mapping.h"
#include "platform/dos_text.h"
#include "platform/drives.h"

namespace kwdll {

namespace {

constexpr size_t kCommandTextCapacity = 256;

}  // namespace

std::string SubstitutionText(const char* root, const char* name) {
    char text[kCommandTextCapacity];
    std::snprintf(text, sizeof text, "SUBST %s: %s\\%s > NUL", name, root, name);
    return text;
}

std::string RemovalText(char letter) {
    char text[kCommandTextCapacity];
    std::snprintf(text, sizeof text, "SUBST /D %c: > NUL", letter);
    return text;
}

bool DriveSelectable(char letter) {
    const int drive = platform::DriveIndex(letter);
    if (drive < 0) return false;
    const int noted = platform::GetCurrentDrive();
    platform::SelectDrive(drive);
    const bool exists = platform::GetCurrentDrive() == drive;
    platform::SelectDrive(noted);
    return exists;
}

}  // namespace kwdll
