#include "drive_letter_list.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <optional>
#include <string>

#include "briefcase/common/directory_primitives.h"
#include "briefcase/common/library_state.h"
#include "briefcase/common/outcome.h"
#include "briefcase/common/status_codes.h"
#include "platform/directory.h"
#include "platform/drives.h"

namespace kwdll {

bool DriveLetterListBuilder::Append(std::string_view name) noexcept {
    auto* entry = new (std::nothrow) DriveLetterEntry;
    if (entry == nullptr) return false;
    const size_t length = std::min(name.size(), sizeof entry->name - 1);
    std::memcpy(entry->name, name.data(), length);
    entry->name[length] = '\0';
    if (tail_ == nullptr) {
        head_ = entry;
    } else {
        tail_->next = entry;
    }
    tail_ = entry;
    return true;
}

DriveLetterEntry* DriveLetterListBuilder::Release() noexcept {
    DriveLetterEntry* list = head_;
    head_ = tail_ = nullptr;
    return list;
}

void FreeDriveLetterList(DriveLetterEntry* list) noexcept {
    while (list != nullptr) {
        DriveLetterEntry* next = list->next;
        delete list;
        list = next;
    }
}

namespace {

// The one-character names in the root, appended to the list. Always ends in
// Failure, the search's end, with the search's cause when there was a search.
Outcome CollectDriveLetterDirectories(const Briefcase& briefcase, DriveLetterListBuilder& list) {
    if (!briefcase.IsValid()) return Status::kFailure;
    const std::optional<std::string> saved =
        platform::GetCurrentDirectory(platform::GetCurrentDrive());
    // The search starts (and takes its snapshot) before the root is entered:
    // a root without a drive and leading backslash would otherwise be
    // searched below itself.
    platform::DirectorySearch search;
    platform::FindEntry entry;
    const std::string pattern = std::string(briefcase.Root()) + "\\*.*";
    platform::DosError found = search.First(pattern, platform::kAttrDirectory, entry);
    EnterDirectory(briefcase.Root());
    for (; found == platform::DosError::kNone; found = search.Next(entry)) {
        // The attribute byte is not looked at: any one-character name but
        // "." may stand for a drive.
        if (entry.name.size() == 1 && entry.name != "." && !list.Append(entry.name)) break;
    }
    const platform::Cause end =
        found == platform::DosError::kNone ? platform::Cause() : platform::CauseOf(found);
    if (saved) EnterDirectory(*saved);
    return {Status::kFailure, end};
}

}  // namespace

DriveLetterEntry* ListDriveLetterDirectories(const Briefcase& briefcase) {
    DriveLetterListBuilder list;
    SetLastStatus(CollectDriveLetterDirectories(briefcase, list).status);
    return list.Release();
}

}  // namespace kwdll
