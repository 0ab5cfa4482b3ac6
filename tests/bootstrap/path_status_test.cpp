/*
 * Tests how PathStatus sorts a path into unreachable, file or directory, along with the DOS error
 * number of its cause. The first test uses native paths under a scratch directory. The second uses
 * drive-letter paths that kwtest::TempDrives maps to host directories. Before each test the
 * fixture creates a "sub" directory and a "file.txt" file, so both kinds are present. Each table
 * is checked in a loop, and SCOPED_TRACE names the path that failed.
 */
#include "bootstrap/path_check.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/temp_drives.h"
#include "test_medium.h"

namespace {

using bootstrap::PathKind;
using bootstrap::PathStatus;

// Short aliases keep each table row on one line.
constexpr PathKind kUnreachable = PathKind::kUnreachable;
constexpr PathKind kFile = PathKind::kFile;
constexpr PathKind kDirectory = PathKind::kDirectory;

class PathStatusTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // SetUp runs after the ScratchDir member is constructed, so dir can already be used here.
        std::filesystem::create_directory(dir / "sub");
        setuprun_test::WriteFile(dir / "file.txt", "x");
    }
    setuprun_test::ScratchDir dir;
};

TEST_F(PathStatusTest, ClassifiesNativePaths) {
    struct Case {
        std::string path;
        PathKind kind;
        int16_t error;
    };
    // The expected error is 0 exactly when the kind is not kUnreachable; a missing final name such
    // as "missing" gives 2, while "missing/", "nodir/file" and "file.txt/inner" give 3.
    const Case cases[] = {
        {"/", kDirectory, 0},
        {".", kDirectory, 0},  // the working directory
        {dir / "file.txt", kFile, 0},
        {dir / "file.txt/", kFile, 0},  // one trailing separator is dropped before the search
        {dir / "sub", kDirectory, 0},
        {dir / "sub/", kDirectory, 0},
        {dir / "sub//", kUnreachable, 3},  // only one trailing separator is dropped
        {dir / "sub\\", kDirectory, 0},
        {dir / "sub/../file.txt", kFile, 0},
        {dir / "./sub/.", kDirectory, 0},
        {dir / "su*", kFile, 0},  // a wildcard that matches a directory
        {dir / "*.TXT", kFile, 0},
        {dir / "zz*", kUnreachable, 2},
        {dir / "missing", kUnreachable, 2},
        {dir / "missing/", kUnreachable, 3},
        {dir / "missing\\", kUnreachable, 3},
        {dir / "nodir/file", kUnreachable, 3},
        {dir / "nodir/*", kUnreachable, 3},
        {dir / "file.txt/inner", kUnreachable, 3},
        {dir / "FILE.TXT", kUnreachable, 2},  // native names are looked up as given
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const bootstrap::PathStatusResult found = PathStatus(c.path);
        EXPECT_EQ(found.kind, c.kind);
        // The error goes through DosErrorNumber so the table can hold plain numbers.
        EXPECT_EQ(platform::DosErrorNumber(found.cause.error), c.error);
    }
}

TEST_F(PathStatusTest, ResolvesDriveLettersThroughTheDriveTable) {
    // C receives a directory, a file and two links below; E stays empty so wildcards can be tried
    // on a bare root.
    kwtest::TempDrives drives({'C', 'E'});
    std::filesystem::create_directory(drives.HostPath('C', "sub"));
    setuprun_test::WriteFile(drives.HostPath('C', "sub/file.txt"), "x");
    // Links: one that stays on the drive, one that leads off it.
    std::filesystem::create_directory_symlink(drives.HostPath('C', "sub"),
                                              drives.HostPath('C', "in"));
    // "out" points at the fixture's directory, outside C's host tree; the table expects it to be
    // treated as absent.
    std::filesystem::create_directory_symlink(dir.Path(), drives.HostPath('C', "out"));

    // DriveExists ignores letter case and rejects both a letter outside the table ('Q') and a
    // non-letter ('1').
    EXPECT_TRUE(bootstrap::DriveExists('C'));
    EXPECT_TRUE(bootstrap::DriveExists('c'));
    EXPECT_FALSE(bootstrap::DriveExists('Q'));
    EXPECT_FALSE(bootstrap::DriveExists('1'));

    struct Case {
        std::string path;
        PathKind kind;
        int16_t error;
    };
    // Drive paths match without regard to case: "C:\\SUB\\FILE.TXT" finds the host's lowercase
    // "sub/file.txt", unlike the native "FILE.TXT" row. An unknown drive gives 15 whether the path
    // names its root or something deeper.
    const Case cases[] = {
        {"C:\\", kDirectory, 0},
        {"c:/", kDirectory, 0},
        {"C:\\SUB", kDirectory, 0},
        {"C:\\SUB\\FILE.TXT", kFile, 0},
        {"C:\\SUB\\*.TXT", kFile, 0},
        {"C:\\SUB\\NONE", kUnreachable, 2},
        {"C:\\NONE\\", kUnreachable, 3},
        {"C:\\SUB\\", kDirectory, 0},
        {"C:\\SUB\\\\", kUnreachable, 3},  // only one trailing backslash is dropped
        {"C:\\*", kFile, 0},
        {"E:\\*", kUnreachable, 2},  // a drive's root holds neither "." nor ".."
        {"E:\\*.*\\", kUnreachable, 3},
        {"C:\\IN\\FILE.TXT", kFile, 0},
        {"C:\\OUT", kUnreachable, 2},  // a link off the drive is not there, in DOS terms
        {"C:\\OUT\\", kUnreachable, 3},
        {"C:\\OUT\\file.txt", kUnreachable, 3},
        {"Q:\\", kUnreachable, 15},
        {"Q:\\ANY\\FILE", kUnreachable, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const bootstrap::PathStatusResult found = PathStatus(c.path);
        EXPECT_EQ(found.kind, c.kind);
        EXPECT_EQ(platform::DosErrorNumber(found.cause.error), c.error);
    }
}

}  // namespace
