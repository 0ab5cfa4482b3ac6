// The in-use marker: INUSE.FLG in the briefcase root. Present means in use;
// its first line, when it has one, lists drive letters.
#include <cstring>
#include <string>

#include "briefcase/common/library_state.h"
#include "briefcase/common/outcome.h"
#include "briefcase/common/status_codes.h"
#include "briefcase/common/tracked_file.h"
#include "briefcase/drives/drive_mapping.h"
#include "drive_letter_list.h"
#include "platform/directory.h"
#include "platform/dos_error.h"
#include "platform/stream.h"

namespace kwdll {

std::string InUseMarkerPath(const Briefcase& briefcase) {
    return std::string(briefcase.Root()) + "\\" + kInUseMarkerName;
}

char* DropTrailingNewline(char* text) noexcept {
    const size_t length = std::strlen(text);
    if (length > 0 && text[length - 1] == '\n') text[length - 1] = '\0';
    return text;
}

namespace {

// The letters of the marker's first line, and how reading it ended: Success,
// AtEndOfFile for an empty marker, FileNotOpen for none (with the cause that
// kept it from opening).
Outcome ReadMarkerLetters(const Briefcase& briefcase, DriveLetterListBuilder& list) {
    if (!briefcase.IsValid()) return Status::kFileNotOpen;
    TrackedFile marker;
    platform::Cause unopened;
    platform::ClearLastCause();
    if (marker.Open(InUseMarkerPath(briefcase), "rt") != Status::kSuccess)
        unopened = platform::LastCause();
    const Status status = marker.ReadLine();
    if (status != Status::kSuccess) return {status, unopened};

    // The line end of a terminated first line is no drive letter.
    char line[TrackedFile::kLineCapacity];
    std::memcpy(line, marker.Line(), sizeof line);
    DropTrailingNewline(line);

    for (const char* c = line; *c != '\0'; ++c) {
        if (!list.Append(std::string_view(c, 1))) break;
    }
    marker.Close();
    return Status::kSuccess;
}

// Removes the marker by name: Success when it is gone (or never was),
// Failure with the deletion's cause when it stays.
Outcome RemoveMarker(const Briefcase& briefcase) {
    if (!briefcase.IsValid()) return Status::kFailure;
    // Removed by name, never opened: opening for writing would empty the file
    // a marker that is a link leads to; the deletion removes the link itself.
    // A read-only marker stays (DOS refuses it); an absent one is cleared.
    const platform::DosError error = platform::DeleteFile(InUseMarkerPath(briefcase));
    if (error == platform::DosError::kNone || error == platform::DosError::kFileNotFound)
        return Status::kSuccess;
    return {Status::kFailure, platform::CauseOf(error)};
}

}  // namespace

DriveLetterEntry* ReadInUseLetters(const Briefcase& briefcase) {
    DriveLetterListBuilder list;
    SetLastStatus(ReadMarkerLetters(briefcase, list).status);
    return list.Release();
}

void MarkInUse(const Briefcase& briefcase) {
    if (!briefcase.IsValid()) return;
    // A marker that is a link is not opened: emptying it would empty the
    // file it leads to.
    TrackedFile marker;
    if (marker.Open(InUseMarkerPath(briefcase), "wt", platform::Links::kRefuse) == Status::kSuccess)
        marker.Close();
}

void ClearInUse(const Briefcase& briefcase) {
    SetLastStatus(RemoveMarker(briefcase).status);
}

uint16_t IsInUse(const Briefcase& briefcase) {
    if (!briefcase.IsValid()) return 0;
    TrackedFile marker;
    if (marker.Open(InUseMarkerPath(briefcase), "rb") != Status::kSuccess) return 0;
    marker.Close();
    return 1;
}

}  // namespace kwdll
