#include <gtest/gtest.h>

#include <vector>

#include "briefcase/common/directory_primitives.h"
#include "platform/disk_free.h"
#include "support/temp_drives.h"

namespace {

// Replaces the drive figures for one test and records the drive numbers asked.
class InjectedDiskFree {
  public:
    explicit InjectedDiskFree(platform::DiskFree figures) {
        platform::SetDiskFreeProvider([this, figures](int drive) {
            asked.push_back(drive);
            return std::optional<platform::DiskFree>(figures);
        });
    }
    ~InjectedDiskFree() { platform::SetDiskFreeProvider({}); }
    std::vector<int> asked;
};

TEST(DiskSpaceFree, MultipliesTheFiguresInUnsigned32Bits) {
    const struct {
        uint16_t available, bytesPerSector, sectorsPerCluster;
        uint32_t expected;
    } cases[] = {
        {100, 512, 64, 3276800u},
        {65535, 512, 64, 2147450880u},   // the cap: just under 2 GiB
        {65535, 65535, 1, 4294836225u},  // above 2^31: no sign
        {65535, 65535, 65534,
         static_cast<uint32_t>((65535ull * 65535ull * 65534ull) % 4294967296ull)},  // wraps
        {0, 512, 64, 0u},                                                           // a full drive
    };
    for (const auto& c : cases) {
        InjectedDiskFree injected({c.available, 1000, c.bytesPerSector, c.sectorsPerCluster});
        EXPECT_EQ(kwdll::DiskSpaceFree("C:\\"), c.expected)
            << c.available << " " << c.bytesPerSector << " " << c.sectorsPerCluster;
        EXPECT_EQ(injected.asked, std::vector<int>{2}) << "C is drive 2 of the query";
    }
}

TEST(DiskSpaceFree, OnlyTheFirstCharacterCountsInEitherCase) {
    InjectedDiskFree injected({10, 1000, 512, 8});
    EXPECT_EQ(kwdll::DiskSpaceFree("c:\\anything"), 40960u);
    EXPECT_EQ(kwdll::DiskSpaceFree("C"), 40960u);
    EXPECT_EQ(kwdll::DiskSpaceFree("a"), 40960u);
    EXPECT_EQ(injected.asked, (std::vector<int>{2, 2, 0}));
}

TEST(DiskSpaceFree, LettersAToZAreDrives0To25AndNothingElseIsAsked) {
    // '@' is the DOS number of the current drive; it and the characters just
    // outside the letters name no drive, even where figures would be given.
    InjectedDiskFree injected({10, 1000, 512, 8});
    EXPECT_EQ(kwdll::DiskSpaceFree("Z:\\"), 40960u);
    EXPECT_EQ(kwdll::DiskSpaceFree("z"), 40960u);
    for (const char* path : {"", "@", "[", "`", "{", "\xC1"}) {
        EXPECT_EQ(kwdll::DiskSpaceFree(path), 0u) << path;
    }
    EXPECT_EQ(injected.asked, (std::vector<int>{25, 25}));
}

TEST(DiskSpaceFree, InvalidDrivesGiveZero) {
    InjectedDiskFree invalid({100, 1000, 512, 0xFFFF});
    EXPECT_EQ(kwdll::DiskSpaceFree("C:\\"), 0u);
}

TEST(DiskSpaceFree, EmptyTextAndNonLettersNameNoDrive) {
    kwtest::TempDrives drives{'C'};
    // Real figures, no injection: a mapped drive gives something, others 0.
    EXPECT_GT(kwdll::DiskSpaceFree("C:\\"), 0u);
    for (const char* path : {"", "Q:\\", "@", "1", "\\"}) {
        EXPECT_EQ(kwdll::DiskSpaceFree(path), 0u) << path;
    }
}

}  // namespace
