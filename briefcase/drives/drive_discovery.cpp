// Drive discovery from the platform's drive table: the fixed drives with their
// free bytes, the drive that holds the briefcase, and the last drive letter.
// The table answers what DOS answered from its list of lists and drive
// parameter blocks: A and B are removable, every other mapped letter is fixed.
#include <new>
#include <optional>
#include <string>

#include "briefcase/common/directory_primitives.h"
#include "briefcase/drives/drive_mapping.h"
#include "platform/directory.h"
#include "platform/dos_text.h"
#include "platform/drives.h"

namespace kwdll {

namespace {

constexpr int kFirstFixedDrive = 2;  // C

}  // namespace

bool IsFixedDrive(char letter) noexcept {
    const int drive = platform::DriveIndex(letter);
    if (drive < 0) return false;
    return drive >= kFirstFixedDrive && platform::IsDriveMapped(drive);
}

FixedDriveEntry* ListFixedDrives() {
    FixedDriveEntry* head = nullptr;
    FixedDriveEntry* tail = nullptr;
    for (int drive = kFirstFixedDrive; drive < platform::kDriveCount; ++drive) {
        if (!platform::IsDriveMapped(drive)) continue;
        auto* entry = new (std::nothrow) FixedDriveEntry;
        if (entry == nullptr) break;  // the list built so far is still handed over
        entry->letter = static_cast<char>('A' + drive);
        // The same figures as KWDISKSPACEFREE.
        entry->freeBytes = DiskSpaceFree(std::string(1, entry->letter));
        if (tail == nullptr) {
            head = entry;
        } else {
            tail->next = entry;
        }
        tail = entry;
    }
    return head;
}

void FreeFixedDriveList(FixedDriveEntry* list) noexcept {
    while (list != nullptr) {
        FixedDriveEntry* next = list->next;
        delete list;
        list = next;
    }
}

char FindBriefcaseDrive() {
    const std::optional<std::string> saved =
        platform::GetCurrentDirectory(platform::GetCurrentDrive());
    FixedDriveEntry* list = ListFixedDrives();
    char found = 0;
    for (const FixedDriveEntry* entry = list; entry != nullptr && found == 0; entry = entry->next) {
        const std::string root = std::string(1, entry->letter) + ":\\";
        EnterDirectory(root);
        // The root is named in the search rather than taken as the current
        // directory, so a root that could not be entered is never mistaken
        // for whatever directory was current on that drive.
        platform::DirectorySearch search;
        platform::FindEntry match;
        if (search.First(root + kBriefcaseDirectoryName, platform::kAttrDirectory, match) ==
            platform::DosError::kNone) {
            found = entry->letter;
        }
    }
    FreeFixedDriveList(list);
    if (saved) EnterDirectory(*saved);
    return found;
}

char LastDriveLetter() noexcept {
    for (int drive = platform::kDriveCount - 1; drive >= 0; --drive) {
        if (platform::IsDriveMapped(drive)) return static_cast<char>('A' + drive);
    }
    return 0;
}

}  // namespace kwdll
