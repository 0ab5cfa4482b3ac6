// Building drive-letter lists by appending at the tail, shared by the listing
// of a briefcase's drive-letter directories and the reading of its marker.
#pragma once

#include <string_view>

#include "briefcase/drives/drive_mapping.h"

namespace kwdll {

class DriveLetterListBuilder {
  public:
    DriveLetterListBuilder() = default;
    ~DriveLetterListBuilder() { FreeDriveLetterList(head_); }
    DriveLetterListBuilder(const DriveLetterListBuilder&) = delete;
    DriveLetterListBuilder& operator=(const DriveLetterListBuilder&) = delete;

    // Appends an entry holding the name. False when the entry cannot be
    // allocated: the list built so far stays as it is.
    bool Append(std::string_view name) noexcept;
    // Hands the list to the caller.
    DriveLetterEntry* Release() noexcept;

  private:
    DriveLetterEntry* head_ = nullptr;
    DriveLetterEntry* tail_ = nullptr;
};

// The briefcase root followed by "\INUSE.FLG".
std::string InUseMarkerPath(const Briefcase& briefcase);

}  // namespace kwdll
