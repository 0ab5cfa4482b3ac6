// The DOS file primitives over host files: results and the error numbers of
// common failures.
#include "bootstrap/dos_file.h"

#include <gtest/gtest.h>

#include "temp_dir.h"

namespace archive_test {
namespace {

using namespace bootstrap;

// Reduces a status, or any DosResult passed as one, to its DOS error number; 0 means success.
int16_t ErrorNumber(const DosStatus& status) {
    return static_cast<int16_t>(platform::DosErrorNumber(status.Error()));
}

TEST(DosFile, OpenFailuresGiveTheDosErrorAndNoHandle) {
    TempDir dir;
    const std::string file = dir.Write("F", {1, 2, 3});
    struct Case {
        std::string path;
        uint16_t mode;
        int16_t error;
    };
    // The expected numbers are 2 for a missing file and 3 when a path runs below a regular file.
    // Opening a directory gives 5, and access mode 7 gives 12.
    const std::vector<Case> cases = {
        {dir.Path("MISSING"), 0, 2},
        {file + "/BELOW", 0, 3},
        {dir.Path(""), 0, 5},  // a directory
        {file, 7, 12},         // no such access code
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const DosResult<DosHandle> opened = DosOpen(c.path.c_str(), c.mode);
        // On failure the handle is kNoHandle, never a usable number.
        EXPECT_EQ(opened.value, kNoHandle);
        EXPECT_EQ(ErrorNumber(opened), c.error);
    }
    const DosResult<DosHandle> h = DosOpen(file.c_str(), 0);
    ASSERT_NE(h.value, kNoHandle);
    EXPECT_EQ(ErrorNumber(h), 0);
    EXPECT_TRUE(DosClose(h.value).Ok());
}

TEST(DosFile, CreateTruncatesReadStopsAtTheEndAndWriteCounts) {
    TempDir dir;
    const std::string path = dir.Write("F", Bytes(100, 'x'));
    // DosCreate on the existing 100-byte file truncates it, so after five bytes are written the
    // file holds exactly those five.
    const DosHandle h = DosCreate(path.c_str(), 0).value;
    ASSERT_NE(h, kNoHandle);
    const uint8_t data[5] = {1, 2, 3, 4, 5};
    EXPECT_EQ(DosWrite(h, data, 5).value, 5);
    EXPECT_TRUE(DosClose(h).Ok());
    EXPECT_EQ(ReadAll(path), Bytes({1, 2, 3, 4, 5}));

    const DosHandle r = DosOpen(path.c_str(), 0).value;
    uint8_t buffer[8] = {};
    EXPECT_EQ(DosRead(r, buffer, 8).value, 5);
    // A read at the end gives 0 bytes with error 0: reaching end of file is not an error.
    const DosResult<uint16_t> atEnd = DosRead(r, buffer, 8);
    EXPECT_EQ(atEnd.value, 0);
    EXPECT_EQ(ErrorNumber(atEnd), 0);
    // The test expects error 6 both for a write through a handle opened with mode 0 and, below,
    // for closing a handle that is already closed.
    EXPECT_EQ(ErrorNumber(DosWrite(r, data, 1)), 6);  // opened read only
    DosClose(r);
    EXPECT_EQ(ErrorNumber(DosClose(r)), 6);
}

TEST(DosFile, DeleteGivesTheError) {
    TempDir dir;
    const std::string path = dir.Write("F", {1});
    EXPECT_EQ(ErrorNumber(DosDelete(path.c_str())), 0);
    EXPECT_FALSE(Exists(path));
    EXPECT_EQ(ErrorNumber(DosDelete(path.c_str())), 2);
    // Deleting a directory gives 5, where a missing file gave 2.
    EXPECT_EQ(ErrorNumber(DosDelete(dir.Path("").c_str())), 5);  // directories are not files
}

}  // namespace
}  // namespace archive_test
