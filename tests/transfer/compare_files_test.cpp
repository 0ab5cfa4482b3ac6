// CompareFiles and TrackedFile::CompareContents on real files.
#include <cstring>
#include <string>

#include "briefcase/common/library_state.h"
#include "briefcase/common/tracked_file.h"
#include "briefcase/transfer/file_transfer.h"
#include "platform/cause.h"
#include "transfer_fixture.h"

namespace {

using transfer_test::Pattern;
using transfer_test::Stamp;
using transfer_test::TransferTest;

// Content cases are sized in multiples of this so that reads end exactly on, or just past, a
// buffer boundary.
constexpr size_t kBlock = kwdll::kTransferBufferSize;

class CompareFilesTest : public TransferTest {
  protected:
    // Declared before handle_ so that it is initialised first, since handle_ is built from it.
    char root_[16] = "A:\\BRIEFCAS";
    kwdll::Briefcase handle_{root_};

    // Reduces the Outcome to its numeric status code so that cases can list plain numbers.
    uint16_t Compare(const char* first = "C:\\FIRST.DAT", const char* second = "C:\\SECOND.DAT") {
        return kwdll::StatusCode(kwdll::CompareFiles(handle_, first, second));
    }
    // Marks both transfer buffers so a test can tell whether contents were read.
    static void MarkBuffers() {
        // Each buffer gets its own fill byte, so a read into either one changes a byte that
        // BuffersStillMarked checks.
        std::memset(kwdll::TransferBuffer(0).data(), 0xA5, kBlock);
        std::memset(kwdll::TransferBuffer(1).data(), 0x5A, kBlock);
    }
    static bool BuffersStillMarked() {
        for (uint8_t byte : kwdll::TransferBuffer(0))
            if (byte != 0xA5) return false;
        for (uint8_t byte : kwdll::TransferBuffer(1))
            if (byte != 0x5A) return false;
        return true;
    }
};

struct OrderCase {
    const char* what;
    Stamp first;
    Stamp second;
    uint16_t expected;
};

// Date decides before time; time decides in two-second steps; the year field
// of 100 and more (2080 on) must still order after 99.
TEST_F(CompareFilesTest, OrdersByDateThenTimeInTwoSecondSteps) {
    // 2080 gives a year field of 100, because the year is stored as its distance from 1980, and
    // 2079 gives 99.
    const OrderCase cases[] = {
        {"a day later, earlier time", {2024, 3, 5, 1, 0, 0}, {2024, 3, 4, 23, 0, 0}, 12},
        {"a day earlier, later time", {2024, 3, 4, 23, 0, 0}, {2024, 3, 5, 1, 0, 0}, 13},
        {"month before day", {2024, 2, 28, 0, 0, 0}, {2024, 3, 1, 0, 0, 0}, 13},
        {"two seconds later", {2024, 3, 4, 10, 0, 2}, {2024, 3, 4, 10, 0, 0}, 12},
        {"two seconds earlier", {2024, 3, 4, 10, 0, 0}, {2024, 3, 4, 10, 0, 2}, 13},
        {"minute before hour", {2024, 3, 4, 10, 59, 58}, {2024, 3, 4, 11, 0, 0}, 13},
        {"year field 100 after 99", {2080, 1, 1, 0, 0, 0}, {2079, 12, 31, 23, 59, 58}, 12},
        {"year field 99 before 100", {2079, 12, 31, 0, 0, 0}, {2080, 1, 1, 0, 0, 0}, 13},
        {"one second apart, same step", {2024, 3, 4, 10, 0, 0}, {2024, 3, 4, 10, 0, 1}, 11},
        {"same moment", {2024, 3, 4, 10, 0, 0}, {2024, 3, 4, 10, 0, 0}, 11},
    };
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Different sizes, so only the stamps can give 12 or 13.
        const bool tie = c.expected == 11;
        Put(Office("FIRST.DAT"), "same bytes", c.first);
        // Only a tie uses equal texts, so 11 needs both the stamps and the bytes to match.
        Put(Office("SECOND.DAT"), tie ? "same bytes" : "longer bytes", c.second);
        EXPECT_EQ(Compare(), c.expected);
    }
}

TEST_F(CompareFilesTest, DifferentSizesDecideWithoutReadingContents) {
    Put(Office("FIRST.DAT"), std::string(100, 'x'), transfer_test::kMonday);
    Put(Office("SECOND.DAT"), std::string(101, 'x'), transfer_test::kMonday);
    MarkBuffers();
    // 100 against 101 bytes with equal stamps gives 14, the size status.
    EXPECT_EQ(Compare(), 14);
    EXPECT_TRUE(BuffersStillMarked()) << "contents were read for a size decision";
}

struct ContentCase {
    const char* what;
    std::string first;
    std::string second;
    uint16_t expected;
};

TEST_F(CompareFilesTest, EqualStampsAndSizesCompareBytes) {
    // Three full blocks and then 7 bytes, so the last read is a short one.
    const std::string big = Pattern(3 * kBlock + 7);
    std::string lastByte = big;
    lastByte.back() ^= 1;
    std::string lastBlockStart = big;
    // Flips the first byte of the short final read, index 3 * kBlock, so a mismatch confined to
    // the tail must still be caught.
    lastBlockStart[3 * kBlock] ^= 1;
    const ContentCase cases[] = {
        {"identical, three blocks and 7", big, big, 11},
        {"last byte differs", big, lastByte, 15},
        {"first byte of the last block differs", big, lastBlockStart, 15},
        {"identical, exact multiple", Pattern(2 * kBlock), Pattern(2 * kBlock), 11},
        {"two empty files", "", "", 11},
    };
    for (const ContentCase& c : cases) {
        SCOPED_TRACE(c.what);
        Put(Office("FIRST.DAT"), c.first, transfer_test::kMonday);
        Put(Office("SECOND.DAT"), c.second, transfer_test::kMonday);
        EXPECT_EQ(Compare(), c.expected);
    }
}

TEST_F(CompareFilesTest, UnopenableFilesGive22Or23) {
    // When both files are missing, the first one is reported.
    EXPECT_EQ(Compare("C:\\NONE.DAT", "C:\\NOTHER.DAT"), 22);
    Put(Office("SECOND.DAT"), "x", transfer_test::kMonday);
    EXPECT_EQ(Compare("C:\\NONE.DAT", "C:\\SECOND.DAT"), 22);
    EXPECT_EQ(Compare("C:\\SECOND.DAT", "C:\\NONE.DAT"), 23);
    // A drive with no mapping fails like a missing file.
    EXPECT_EQ(Compare("Q:\\X.DAT", "C:\\SECOND.DAT"), 22) << "an unmapped drive";
}

// A file that cannot be opened comes back with why, taken when its open
// failed, so that a host names it without opening it again.
TEST_F(CompareFilesTest, UnopenableFilesComeWithTheirCause) {
    Put(Office("SECOND.DAT"), "x", transfer_test::kMonday);
    kwtest::MakeHostDirs(Office("FOLDER"));
    const kwdll::Outcome missing = kwdll::CompareFiles(handle_, "C:\\NONE.DAT", "C:\\SECOND.DAT");
    EXPECT_EQ(missing.status, kwdll::Status::kFirstUnopenable);
    // The cause records the error from this call's own failed open.
    EXPECT_EQ(missing.cause.error, platform::DosError::kFileNotFound);
    // Not the cause of the failure before it.
    const kwdll::Outcome folder = kwdll::CompareFiles(handle_, "C:\\SECOND.DAT", "C:\\FOLDER");
    EXPECT_EQ(folder.status, kwdll::Status::kSecondUnopenable);
    EXPECT_TRUE(folder.cause);
    EXPECT_NE(folder.cause.error, platform::DosError::kFileNotFound);
    // A 300-character name is refused as too long, so the cause carries a refusal instead of a DOS
    // error.
    const std::string deep = "C:\\" + std::string(300, 'D');
    EXPECT_EQ(kwdll::CompareFiles(handle_, deep.c_str(), "C:\\SECOND.DAT").cause.refusal,
              platform::Refusal::kPathTooLong);
}

class CompareContentsTest : public CompareFilesTest {
  protected:
    // Writes the files with no stamp, then opens and closes MINE.DAT so that CompareContents works
    // on a closed TrackedFile by its recorded name; 0 means equal and 6 means different.
    uint16_t Contents(const std::string& mine, const std::string& other) {
        kwtest::WriteHostFile(Office("MINE.DAT"), mine);
        kwtest::WriteHostFile(Office("OTHER.DAT"), other);
        kwdll::TrackedFile file;
        EXPECT_EQ(file.Open("C:\\MINE.DAT", "rb"), kwdll::Status::kSuccess);
        file.Close();
        return kwdll::StatusCode(file.CompareContents("C:\\OTHER.DAT"));
    }
};

TEST_F(CompareContentsTest, LengthsAndBytesDecide) {
    const ContentCase cases[] = {
        {"identical, exact multiple", Pattern(2 * kBlock), Pattern(2 * kBlock), 0},
        {"two empty files", "", "", 0},
        {"empty against one byte", "", "x", 6},
        {"longer other, same start", Pattern(100), Pattern(200), 6},
        {"shorter other, same start", Pattern(200), Pattern(100), 6},
        {"multiple against one more block", Pattern(kBlock), Pattern(2 * kBlock), 6},
        {"multiple against one more byte", Pattern(2 * kBlock), Pattern(2 * kBlock + 1), 6},
        {"one more byte against multiple", Pattern(2 * kBlock + 1), Pattern(2 * kBlock), 6},
        {"middle byte differs", "abcdef", "abcXef", 6},
    };
    for (const ContentCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Contents(c.first, c.second), c.expected);
    }
}

TEST_F(CompareContentsTest, UnopenableFileGives1AndClosedStaysClosed) {
    kwtest::WriteHostFile(Office("MINE.DAT"), "abc");
    kwdll::TrackedFile file;
    ASSERT_EQ(file.Open("C:\\MINE.DAT", "rb"), kwdll::Status::kSuccess);
    file.Close();
    // A missing other file gives kBadFileName, and the same file can then still be compared with
    // itself.
    EXPECT_EQ(file.CompareContents("C:\\MISSING.DAT"), kwdll::Status::kBadFileName);
    EXPECT_EQ(file.CompareContents("C:\\MINE.DAT"), kwdll::Status::kSuccess);
    EXPECT_FALSE(file.IsOpen());
    // With its own file gone, the closed TrackedFile cannot reopen it, so the comparison fails
    // with kBadFileName even though OTHER.DAT exists.
    kwtest::RemoveHostTree(Office("MINE.DAT"));
    kwtest::WriteHostFile(Office("OTHER.DAT"), "abc");
    EXPECT_EQ(file.CompareContents("C:\\OTHER.DAT"), kwdll::Status::kBadFileName)
        << "its own file vanished";
}

TEST_F(CompareContentsTest, OpenFileKeepsItsPosition) {
    const std::string bytes = Pattern(3 * kBlock);
    kwtest::WriteHostFile(Office("MINE.DAT"), bytes);
    kwtest::WriteHostFile(Office("OTHER.DAT"), bytes);
    kwdll::TrackedFile file;
    ASSERT_EQ(file.Open("C:\\MINE.DAT", "rb"), kwdll::Status::kSuccess);
    // Moves the stream to 500, a position that CompareContents must restore while leaving the file
    // open.
    char head[500];
    ASSERT_EQ(file.GetStream()->Read(head, sizeof head), sizeof head);

    EXPECT_EQ(file.CompareContents("C:\\OTHER.DAT"), kwdll::Status::kSuccess);
    ASSERT_TRUE(file.IsOpen());
    EXPECT_EQ(file.GetStream()->Tell(), 500);
    char next[4];
    ASSERT_EQ(file.GetStream()->Read(next, sizeof next), sizeof next);
    EXPECT_EQ(std::string(next, 4), bytes.substr(500, 4));
}

// Stale data in the buffers must never count: only the bytes read now do.
TEST_F(CompareContentsTest, StaleBufferContentsNeverCount) {
    // Fills both buffers with different bytes before a five-byte comparison, which must read only
    // those five bytes.
    MarkBuffers();
    EXPECT_EQ(Contents("short", "short"), 0);
    // A large comparison leaves different tails in the two buffers.
    std::string other = Pattern(kBlock);
    // The comparison on the next line fills both buffers with a full block that differs only in
    // its last byte.
    other.back() ^= 1;
    EXPECT_EQ(Contents(Pattern(kBlock), other), 6);
    // Only the four bytes read now count, so the leftover blocks neither break this match nor hide
    // the mismatch on the next line.
    EXPECT_EQ(Contents("tiny", "tiny"), 0);
    EXPECT_EQ(Contents("tiny", "tinY"), 6);
}

}  // namespace
