// The in-use marker: INUSE.FLG in the briefcase root. Present means in use;
// its first line, when it has one, lists drive letters.
#include <cstring>
#include <string>

#include "briefcase/drive_letter_list.h"
#include "briefcase/drive_mapping.h"
#include "briefcase/library_state.h"
#include "briefcase/status_codes.h"
#include "briefcase/tracked_file.h"

namespace kwdll {

std::string InUseMarkerPath(const Briefcase& briefcase) {
    return std::string(briefcase.Root()) + "\\" + kInUseMarkerName;
}

char* DropTrailingNewline(char* text) noexcept {
    const size_t length = std::strlen(text);
    if (length > 0 && text[length - 1] == '\n') text[length - 1] = '\0';
    return text;
}

DriveLetterEntry* ReadInUseLetters(const Briefcase& briefcase) {
    if (!briefcase.IsValid()) {
        SetLastStatus(kStatusFileNotOpen);
        return nullptr;
    }
    TrackedFile marker;
    marker.Open(InUseMarkerPath(briefcase), "rt");
    const uint16_t status = marker.ReadLine();
    SetLastStatus(status);
    if (status != kStatusSuccess) return nullptr;

    // The line end of a terminated first line is no drive letter.
    char line[TrackedFile::kLineCapacity];
    std::memcpy(line, marker.Line(), sizeof line);
    DropTrailingNewline(line);

    DriveLetterListBuilder list;
    for (const char* c = line; *c != '\0'; ++c) {
        if (!list.Append(std::string_view(c, 1))) break;
    }
    marker.Close();
    return list.Release();
}

void MarkInUse(const Briefcase& briefcase) {
    if (!briefcase.IsValid()) return;
    TrackedFile marker;
    if (marker.Open(InUseMarkerPath(briefcase), "wt") == kStatusSuccess) marker.Close();
}

void ClearInUse(const Briefcase& briefcase) {
    if (!briefcase.IsValid()) {
        SetLastStatus(kStatusFailure);
        return;
    }
    // Opening for writing first means a read-only marker is left alone.
    TrackedFile marker;
    if (marker.Open(InUseMarkerPath(briefcase), "wt") != kStatusSuccess) {
        SetLastStatus(kStatusFailure);
        return;
    }
    marker.CloseAndDelete();
}

uint16_t IsInUse(const Briefcase& briefcase) {
    if (!briefcase.IsValid()) return 0;
    TrackedFile marker;
    if (marker.Open(InUseMarkerPath(briefcase), "rb") != kStatusSuccess) return 0;
    marker.Close();
    return 1;
}

}  // namespace kwdll
