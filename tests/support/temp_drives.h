// Temporary host directories mapped as DOS drive letters for the length of a
// test. The previous drive table is put back and the directories are removed
// (read-only bits cleared first) when the fixture goes out of scope.
//
//   TempDrives drives({'C', 'D'});
//   WriteHostFile(drives.HostPath('C', "WORK/REPORT.DOC"), "text");
//   platform::ResolvePath("C:\\WORK\\REPORT.DOC");
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/drives.h"

namespace kwtest {

class TempDrives {
  public:
    // Makes one fresh directory per letter (either case) and installs a drive
    // table holding exactly those letters. The first letter is the current drive
    // unless the process's working directory lies in one of them.
    explicit TempDrives(std::initializer_list<char> letters);
    ~TempDrives();
    TempDrives(const TempDrives&) = delete;
    TempDrives& operator=(const TempDrives&) = delete;

    // The host directory behind a letter.
    const std::string& Host(char letter) const;
    // Host directory plus a relative path; '\' in relative is taken as '/'.
    std::string HostPath(char letter, std::string_view relative) const;
    // The directory that holds every drive directory (unique to this fixture).
    const std::string& Base() const { return base_; }

  private:
    std::string base_;
    platform::DriveTable previous_;
    platform::DriveTable table_;
};

}  // namespace kwtest
