// The DOS file primitives over host files: results, LastDosError and the
// error numbers of common failures.
#include "bootstrap/dos_file.h"

#include <gtest/gtest.h>

#include "temp_dir.h"

namespace archive_test {
namespace {

using namespace bootstrap;

TEST(DosFile, OpenFailuresStoreTheDosErrorAndReturnMinusOne) {
    TempDir dir;
    const std::string file = dir.Write("F", {1, 2, 3});
    struct Case {
        std::string path;
        uint16_t mode;
        int16_t error;
    };
    const std::vector<Case> cases = {
        {dir.Path("MISSING"), 0, 2},
        {file + "/BELOW", 0, 3},
        {dir.Path(""), 0, 5},  // a directory
        {file, 7, 12},         // no such access code
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        LastDosError = 99;
        EXPECT_EQ(DosOpen(c.path.c_str(), c.mode), -1);
        EXPECT_EQ(LastDosError, c.error);
    }
    LastDosError = 99;
    const DosHandle h = DosOpen(file.c_str(), 0);
    ASSERT_NE(h, -1);
    EXPECT_EQ(LastDosError, 0);
    EXPECT_EQ(DosClose(h), 0);
}

TEST(DosFile, CreateTruncatesReadStopsAtTheEndAndWriteCounts) {
    TempDir dir;
    const std::string path = dir.Write("F", Bytes(100, 'x'));
    const DosHandle h = DosCreate(path.c_str(), 0);
    ASSERT_NE(h, -1);
    const uint8_t data[5] = {1, 2, 3, 4, 5};
    EXPECT_EQ(DosWrite(h, data, 5), 5);
    EXPECT_EQ(DosClose(h), 0);
    EXPECT_EQ(ReadAll(path), Bytes({1, 2, 3, 4, 5}));

    const DosHandle r = DosOpen(path.c_str(), 0);
    uint8_t buffer[8] = {};
    EXPECT_EQ(DosRead(r, buffer, 8), 5);
    EXPECT_EQ(DosRead(r, buffer, 8), 0);
    EXPECT_EQ(LastDosError, 0);
    EXPECT_EQ(DosWrite(r, data, 1), -1);  // opened read only
    EXPECT_EQ(LastDosError, 6);
    DosClose(r);
    EXPECT_EQ(DosClose(r), -1);
    EXPECT_EQ(LastDosError, 6);
}

TEST(DosFile, DeleteReturnsTheErrorItselfAndLeavesLastDosErrorOnSuccess) {
    TempDir dir;
    const std::string path = dir.Write("F", {1});
    LastDosError = 42;
    EXPECT_EQ(DosDelete(path.c_str()), 0);
    EXPECT_EQ(LastDosError, 42);
    EXPECT_FALSE(Exists(path));
    EXPECT_EQ(DosDelete(path.c_str()), 2);
    EXPECT_EQ(LastDosError, 2);
    EXPECT_EQ(DosDelete(dir.Path("").c_str()), 5);  // directories are not files
}

}  // namespace
}  // namespace archive_test
