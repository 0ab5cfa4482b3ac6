// Drive substitution: the command texts that would substitute a briefcase's
// drive-letter directories for their drives and remove such substitutions.
// The texts are built and handed to the observer; nothing runs them.
#include <cstdio>
#include <cstring>
#include <string>

#include "briefcase/drive_mapping.h"
#include "briefcase/library_state.h"
#include "briefcase/status_codes.h"
#include "briefcase/tracked_file.h"
#include "drive_letter_list.h"
#include "platform/dos_text.h"
#include "platform/drives.h"

namespace kwdll {

namespace {

constexpr size_t kCommandTextCapacity = 256;

void Report(const CommandTextObserver& observer, const std::string& text) {
    if (observer) observer(text.c_str());
}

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

bool DriveExists(char letter) {
    const int drive = platform::DriveIndex(letter);
    if (drive < 0) return false;
    const int noted = platform::GetCurrentDrive();
    platform::SelectDrive(drive);
    const bool exists = platform::GetCurrentDrive() == drive;
    platform::SelectDrive(noted);
    return exists;
}

void SubstituteDrives(const Briefcase& briefcase, const CommandTextObserver& observer) {
    if (!briefcase.IsValid()) {
        SetLastStatus(Status::Failure);
        return;
    }
    DriveLetterEntry* list = ListDriveLetterDirectories(briefcase);

    // The marker is created (or emptied) and held open while the texts are
    // built; a marker that cannot be created stops nothing.
    TrackedFile marker;
    marker.Open(InUseMarkerPath(briefcase), "wt", platform::Links::kRefuse);

    for (const DriveLetterEntry* entry = list; entry != nullptr; entry = entry->next) {
        Report(observer, SubstitutionText(briefcase.Root(), entry->name));
        const bool exists = DriveExists(entry->name[0]);
        SetLastStatus(exists ? Status::Success : Status::Failure);
        if (exists) std::printf(kDriveInUseWarning, entry->name[0]);
    }
    std::fflush(stdout);

    marker.Close();
    FreeDriveLetterList(list);
}

void ReleaseDrives(const Briefcase& briefcase, const CommandTextObserver& observer) {
    if (IsInUse(briefcase) == 0) return;
    TrackedFile marker;
    marker.Open(InUseMarkerPath(briefcase), "rt");
    const Status status = marker.ReadLine();
    SetLastStatus(status);
    if (status != Status::Success) {
        marker.Close();
        return;
    }
    // The line end of a terminated first line is no drive letter.
    char line[TrackedFile::kLineCapacity];
    std::memcpy(line, marker.Line(), sizeof line);
    DropTrailingNewline(line);

    for (const char* c = line; *c != '\0'; ++c) {
        Report(observer, RemovalText(*c));
        // A substitution cannot be removed while its drive is current.
        const int drive = platform::DriveIndex(*c);
        if (drive >= 0 && drive == platform::GetCurrentDrive()) {
            platform::SelectDrive('C' - 'A');
        }
    }
    marker.Close();
}

}  // namespace kwdll
