// A briefcase D:\BRIEFCAS on temporary drives C, D and E, and helpers to read
// drive-letter lists.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "briefcase/drives/drive_mapping.h"
#include "platform/drives.h"
#include "support/host_files.h"
#include "support/temp_drives.h"

namespace drive_mapping_test {

inline constexpr int kC = 2;
inline constexpr int kD = 3;
inline constexpr int kE = 4;

// The names of a list, which is then released.
inline std::vector<std::string> TakeNames(kwdll::DriveLetterEntry* list) {
    std::vector<std::string> names;
    for (const kwdll::DriveLetterEntry* entry = list; entry != nullptr; entry = entry->next) {
        names.emplace_back(entry->name);
    }
    kwdll::FreeDriveLetterList(list);
    return names;
}

class BriefcaseOnD : public testing::Test {
  protected:
    void SetUp() override { kwtest::MakeHostDirs(Host("")); }
    // A host path below the briefcase root.
    std::string Host(const char* relative) const {
        return drives_.HostPath('D', std::string("BRIEFCAS/") + relative);
    }
    std::string Marker() const { return Host("INUSE.FLG"); }
    static std::string Current() {
        return platform::GetCurrentDirectory(platform::GetCurrentDrive()).value_or("<none>");
    }

    kwtest::TempDrives drives_{'C', 'D', 'E'};
    char root_[16] = "D:\\BRIEFCAS";
    kwdll::Briefcase briefcase_{root_};
};

}  // namespace drive_mapping_test
