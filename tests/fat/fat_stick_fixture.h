// The briefcase on a real FAT stick: an office drive C on a temporary folder
// and a briefcase drive A on a FAT16 or FAT32 image mounted through FUSE. Every
// test runs once per FAT type; without FUSE the tests are skipped, saying why.
#pragma once

#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <ctime>
#include <memory>
#include <ostream>
#include <set>
#include <string>

#include "briefcase/common/briefcase_handle.h"
#include "briefcase/transfer/file_transfer.h"
#include "platform/drives.h"
#include "platform/packed_date.h"
#include "support/fat_image.h"
#include "support/host_files.h"
#include "support/temp_drives.h"

namespace fattest {

// Small enough to fill in well under a second, large enough for FAT16's
// least cluster count at 1 KiB clusters.
inline constexpr unsigned kStickMegabytes = 8;

// A fixed moment in UTC (the fixture pins the zone).
inline std::time_t At(int hour, int minute, int second) {
    return 1709510400 + hour * 3600 + minute * 60 + second;  // 2024-03-04 00:00:00 UTC
}

class FatStickTest : public testing::TestWithParam<kwtest::FatType> {
  protected:
    void SetUp() override {
        if (const std::string why = kwtest::FatImage::Unavailable(); !why.empty())
            GTEST_SKIP() << why;
        stick_ = std::make_unique<kwtest::FatImage>(GetParam(), kStickMegabytes, drives_.Host('A'));
        ASSERT_TRUE(stick_->Mounted());
        // Drive roots are bound on first use: let A find the mounted stick.
        platform::ReleaseDriveHandles();
    }
    void TearDown() override {
        // An open root descriptor would keep the mount busy.
        platform::ReleaseDriveHandles();
        stick_.reset();
    }

    std::string Office(const std::string& relative) const {
        return drives_.HostPath('C', relative);
    }
    std::string Stick(const std::string& relative) const { return drives_.HostPath('A', relative); }
    static void Put(const std::string& host, const std::string& bytes, std::time_t when) {
        // A file on the stick is made anew rather than truncated: fusefat frees
        // a truncated file's clusters but keeps its old size.
        ::unlink(host.c_str());
        kwtest::WriteHostFile(host, bytes);
        kwtest::SetHostMtime(host, when);
    }
    static platform::PackedDateTime StampOf(const std::string& host) {
        return platform::PackTime(kwtest::GetHostMtime(host));
    }
    static platform::PackedDateTime Packed(std::time_t when) { return platform::PackTime(when); }

    kwtest::ScopedTimeZone zone_{"UTC0"};
    kwtest::TempDrives drives_{'C', 'A'};
    std::unique_ptr<kwtest::FatImage> stick_;  // unmounted before drives_ goes
    uint16_t Add(const char* office, kwdll::Force force = kwdll::kUnforced) {
        kwdll::Briefcase handle(root_);
        return kwdll::StatusCode(kwdll::AddFile(handle, office, force).status);
    }
    uint16_t Return(const char* copy, kwdll::Force force = kwdll::kUnforced) {
        kwdll::Briefcase handle(root_);
        return kwdll::StatusCode(kwdll::ReturnFile(handle, copy, force).status);
    }

    char root_[16] = "A:\\BRIEFCAS";
};

}  // namespace fattest

namespace kwtest {
// Names the FAT type in failure messages.
inline void PrintTo(FatType type, std::ostream* out) {
    *out << FatTypeName(type);
}
}  // namespace kwtest

namespace fattest {

inline std::string FatTypeParamName(const testing::TestParamInfo<kwtest::FatType>& info) {
    return kwtest::FatTypeName(info.param);
}

// Every name in a host folder (. and .. aside), temporary files included.
//
// FUSE hears of a close after close() has returned: a file removed just after
// it was closed may still count as open there, and is then kept under a
// .fuse_hidden name until the close arrives, which removes it. So the listing
// is taken again, for a few seconds at most, while such a name is in it; one
// that stays is reported as it stands.
inline std::set<std::string> Entries(const std::string& folder) {
    std::set<std::string> names;
    for (int attempt = 0; attempt < 100; ++attempt) {
        names.clear();
        DIR* dir = ::opendir(folder.c_str());
        if (dir == nullptr) {
            ADD_FAILURE() << "cannot read " << folder;
            return names;
        }
        bool hidden = false;
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name == "." || name == "..") continue;
            names.insert(name);
            hidden = hidden || name.starts_with(".fuse_hidden");
        }
        ::closedir(dir);
        if (!hidden) break;
        ::usleep(50 * 1000);
    }
    return names;
}

using kwtest::Pattern;

}  // namespace fattest

#define FAT_STICK_TYPES(suite)                                                                  \
    INSTANTIATE_TEST_SUITE_P(OnFat, suite,                                                      \
                             testing::Values(kwtest::FatType::kFat16, kwtest::FatType::kFat32), \
                             fattest::FatTypeParamName)
