#include "bootstrap/path_check.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "bootstrap/dos_file.h"
#include "support/temp_drives.h"
#include "test_medium.h"

namespace {

using bootstrap::LastDosError;
using bootstrap::PathStatus;

class PathStatusTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::filesystem::create_directory(dir / "sub");
        setuprun_test::WriteFile(dir / "file.txt", "x");
    }
    setuprun_test::ScratchDir dir;
};

TEST_F(PathStatusTest, ClassifiesNativePaths) {
    struct Case {
        std::string path;
        int16_t status;
        int16_t error;
    };
    const Case cases[] = {
        {"/", 1, 0},
        {".", 1, 0},  // the working directory
        {dir / "file.txt", 0, 0},
        {dir / "file.txt/", 0, 0},  // one trailing separator is dropped before the search
        {dir / "sub", 1, 0},
        {dir / "sub/", 1, 0},
        {dir / "sub//", -1, 3},  // only one trailing separator is dropped
        {dir / "sub\\", 1, 0},
        {dir / "sub/../file.txt", 0, 0},
        {dir / "./sub/.", 1, 0},
        {dir / "su*", 0, 0},  // a wildcard that matches a directory
        {dir / "*.TXT", 0, 0},
        {dir / "zz*", -1, 2},
        {dir / "missing", -1, 2},
        {dir / "missing/", -1, 3},
        {dir / "missing\\", -1, 3},
        {dir / "nodir/file", -1, 3},
        {dir / "nodir/*", -1, 3},
        {dir / "file.txt/inner", -1, 3},
        {dir / "FILE.TXT", -1, 2},  // native names are looked up as given
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        LastDosError = 99;
        EXPECT_EQ(PathStatus(c.path), c.status);
        EXPECT_EQ(LastDosError, c.error);
    }
}

TEST_F(PathStatusTest, ResolvesDriveLettersThroughTheDriveTable) {
    kwtest::TempDrives drives({'C', 'E'});
    std::filesystem::create_directory(drives.HostPath('C', "sub"));
    setuprun_test::WriteFile(drives.HostPath('C', "sub/file.txt"), "x");
    // Links: one that stays on the drive, one that leads off it.
    std::filesystem::create_directory_symlink(drives.HostPath('C', "sub"),
                                              drives.HostPath('C', "in"));
    std::filesystem::create_directory_symlink(dir.Path(), drives.HostPath('C', "out"));

    EXPECT_TRUE(bootstrap::DriveExists('C'));
    EXPECT_TRUE(bootstrap::DriveExists('c'));
    EXPECT_FALSE(bootstrap::DriveExists('Q'));
    EXPECT_FALSE(bootstrap::DriveExists('1'));

    struct Case {
        std::string path;
        int16_t status;
        int16_t error;
    };
    const Case cases[] = {
        {"C:\\", 1, 0},           {"c:/", 1, 0},
        {"C:\\SUB", 1, 0},        {"C:\\SUB\\FILE.TXT", 0, 0},
        {"C:\\SUB\\*.TXT", 0, 0}, {"C:\\SUB\\NONE", -1, 2},
        {"C:\\NONE\\", -1, 3},    {"C:\\SUB\\", 1, 0},
        {"C:\\SUB\\\\", -1, 3},                      // only one trailing backslash is dropped
        {"C:\\*", 0, 0},          {"E:\\*", -1, 2},  // a drive's root holds neither "." nor ".."
        {"E:\\*.*\\", -1, 3},     {"C:\\IN\\FILE.TXT", 0, 0},
        {"C:\\OUT", -1, 2},  // a link off the drive is not there, in DOS terms
        {"C:\\OUT\\", -1, 3},     {"C:\\OUT\\file.txt", -1, 3},
        {"Q:\\", -1, 15},         {"Q:\\ANY\\FILE", -1, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        LastDosError = 99;
        EXPECT_EQ(PathStatus(c.path), c.status);
        EXPECT_EQ(LastDosError, c.error);
    }
}

}  // namespace
