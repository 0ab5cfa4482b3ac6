/*
 * Exercises TrackedFile, which opens a file by a drive-letter path mapped onto a temporary host
 * directory and records its name, size, modification date and time, and mode. It also offers line
 * reads, writes, reopen, close, and close-and-delete. Each test prepares or inspects host files
 * through the kwtest helpers and compares them with what TrackedFile reports. The checks pin down
 * which fields survive Close or a failed Open, and how both the returned status and the library's
 * last-status slot are set.
 */
#include "briefcase/common/tracked_file.h"

#include <gtest/gtest.h>

#include <string>

#include "briefcase/common/library_state.h"
#include "platform/packed_date.h"
#include "support/host_files.h"
#include "support/temp_drives.h"

namespace {

using kwdll::TrackedFile;
using kwtest::HostExists;
using kwtest::ReadHostFile;
using kwtest::WriteHostFile;

// A fresh temporary drive C is mapped for each test. Host turns a path on C into its host path, so
// setup and checks touch the files without going through TrackedFile.
class TrackedFileTest : public testing::Test {
  protected:
    kwtest::TempDrives drives_{'C'};
    std::string Host(const char* relative) const { return drives_.HostPath('C', relative); }
};

TEST_F(TrackedFileTest, OpenRecordsNameDateTimeSizeAndMode) {
    WriteHostFile(Host("WORK/REPORT.DOC"), std::string(1000, 'x'));
    // The stamp is built from packed fields so that the host mtime converts back exactly. Packed
    // seconds are stored halved, so an even second such as 42 survives the round trip unchanged.
    const std::time_t stamp = platform::UnpackTime(
        {platform::MakePackedDate(2024, 5, 17), platform::MakePackedTime(10, 30, 42)});
    kwtest::SetHostMtime(Host("WORK/REPORT.DOC"), stamp);

    TrackedFile file;
    ASSERT_EQ(file.Open("C:\\WORK\\REPORT.DOC", "rb"), kwdll::Status::kSuccess);
    EXPECT_TRUE(file.IsOpen());
    EXPECT_STREQ(file.Name(), "C:\\WORK\\REPORT.DOC");
    EXPECT_EQ(file.Size(), 1000);
    EXPECT_EQ(file.Modified().date, platform::MakePackedDate(2024, 5, 17));
    EXPECT_EQ(file.Modified().time, platform::MakePackedTime(10, 30, 42));
    // If Open found the size by seeking to the end and did not seek back, the first read would
    // start at end of file.
    EXPECT_EQ(file.GetStream()->Tell(), 0) << "the size probe must put the position back";

    // Recorded values survive Close; a second Close reports the closed state.
    EXPECT_EQ(file.Close(), kwdll::Status::kSuccess);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.Size(), 1000);
    EXPECT_STREQ(file.Name(), "C:\\WORK\\REPORT.DOC");
    EXPECT_EQ(file.Close(), kwdll::Status::kFileNotOpen);
    // Reading a closed file reports kFileNotOpen, the same status as a second Close.
    EXPECT_EQ(file.ReadLine(), kwdll::Status::kFileNotOpen);
}

TEST_F(TrackedFileTest, FailedOpenClearsTheObject) {
    WriteHostFile(Host("A.TXT"), "abc");
    TrackedFile file;
    ASSERT_EQ(file.Open("C:\\A.TXT", "rb"), kwdll::Status::kSuccess);
    ASSERT_EQ(file.Close(), kwdll::Status::kSuccess);
    // The object held a closed but valid file before this call. The failed Open still empties the
    // name and drops the stream, so neither can refer to the earlier file.
    EXPECT_EQ(file.Open("C:\\MISSING.TXT", "rb"), kwdll::Status::kBadFileName);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_STREQ(file.Name(), "");
    EXPECT_EQ(file.GetStream(), nullptr);
    EXPECT_EQ(file.Size(), 3) << "size, date, time and mode keep their values";
}

TEST_F(TrackedFileTest, RefusesPathsAndModesThatDoNotFitTheirFields) {
    TrackedFile file;
    // 3 + 252 = 255 characters. The refusal happens before any host file is created, as the
    // HostExists check shows.
    const std::string longName = "C:\\" + std::string(252, 'N');  // 255 characters
    EXPECT_EQ(file.Open(longName, "wb"), kwdll::Status::kBadFileName);
    EXPECT_FALSE(HostExists(Host(std::string(252, 'N').c_str())));
    // The five-character mode "w+btx" is refused, while "wb" passes. Even though the mode would
    // create the file, nothing appears on the host.
    EXPECT_EQ(file.Open("C:\\OK.TXT", "w+btx"), kwdll::Status::kBadFileName);
    EXPECT_FALSE(HostExists(Host("OK.TXT")));
}

TEST_F(TrackedFileTest, EmptyFileAndTruncatingOpenRecordSizeZero) {
    WriteHostFile(Host("EMPTY"), "");
    WriteHostFile(Host("FULL"), "some bytes");
    TrackedFile empty;
    ASSERT_EQ(empty.Open("C:\\EMPTY", "rb"), kwdll::Status::kSuccess);
    EXPECT_EQ(empty.Size(), 0);
    TrackedFile truncated;
    // "wb" truncates before the size is recorded, so Size is 0 for a file that held ten bytes, and
    // the file stays empty after Close.
    ASSERT_EQ(truncated.Open("C:\\FULL", "wb"), kwdll::Status::kSuccess);
    EXPECT_EQ(truncated.Size(), 0);
    truncated.Close();
    EXPECT_EQ(ReadHostFile(Host("FULL")), "");
}

TEST_F(TrackedFileTest, ReadLineGivesLinesAnd254CharacterPieces) {
    const std::string longLine(300, 'L');
    // Lines end in CRLF. In "rt" mode each line comes back ending in a single "\n". The
    // 300-character line arrives as a 254-character piece with no newline, then the remaining 46
    // characters plus "\n". The unterminated last line comes back bare.
    WriteHostFile(Host("T.TXT"), "first\r\n" + longLine + "\r\nlast");
    TrackedFile file;
    ASSERT_EQ(file.Open("C:\\T.TXT", "rt"), kwdll::Status::kSuccess);
    ASSERT_EQ(file.ReadLine(), kwdll::Status::kSuccess);
    EXPECT_STREQ(file.Line(), "first\n");
    ASSERT_EQ(file.ReadLine(), kwdll::Status::kSuccess);
    EXPECT_EQ(std::string(file.Line()), longLine.substr(0, 254));
    ASSERT_EQ(file.ReadLine(), kwdll::Status::kSuccess);
    EXPECT_EQ(std::string(file.Line()), longLine.substr(254) + "\n");
    ASSERT_EQ(file.ReadLine(), kwdll::Status::kSuccess);
    EXPECT_STREQ(file.Line(), "last");
    // At end of file the status changes, but Line still holds the text of the previous read.
    EXPECT_EQ(file.ReadLine(), kwdll::Status::kAtEndOfFile);
    EXPECT_STREQ(file.Line(), "last") << "end of file leaves the last line in place";
}

TEST_F(TrackedFileTest, WriteStoresWholeItemCountInLastStatus) {
    TrackedFile file;
    ASSERT_EQ(file.Open("C:\\OUT.TXT", "wb"), kwdll::Status::kSuccess);
    // 77 is not a status code. Storing it first shows that the following Write really overwrote
    // the last-status slot.
    kwdll::SetLastStatus(static_cast<kwdll::Status>(77));
    EXPECT_EQ(file.Write("hello", 5), kwdll::Status::kSuccess);
    // Write returns kSuccess yet stores the number of whole items written as the last-status code:
    // one item of five bytes gives 1. The failed write on a read-only stream stores 0.
    EXPECT_EQ(kwdll::StatusCode(kwdll::LastStatus()), 1);
    file.Close();
    EXPECT_EQ(ReadHostFile(Host("OUT.TXT")), "hello");

    TrackedFile reader;
    ASSERT_EQ(reader.Open("C:\\OUT.TXT", "rb"), kwdll::Status::kSuccess);
    EXPECT_EQ(reader.Write("more", 4), kwdll::Status::kErrorWriting)
        << "a read-only stream takes nothing";
    EXPECT_EQ(kwdll::StatusCode(kwdll::LastStatus()), 0);
    TrackedFile closed;
    // A never-opened object fails with kErrorWriting here, not kFileNotOpen as Close and ReadLine
    // do.
    EXPECT_EQ(closed.Write("x", 1), kwdll::Status::kErrorWriting);
}

TEST_F(TrackedFileTest, ReopenStartsAtTheBeginningAndTruncatesWriteModes) {
    WriteHostFile(Host("R.TXT"), "one\ntwo\n");
    TrackedFile file;
    ASSERT_EQ(file.Open("C:\\R.TXT", "rb"), kwdll::Status::kSuccess);
    ASSERT_EQ(file.ReadLine(), kwdll::Status::kSuccess);
    ASSERT_EQ(file.Close(), kwdll::Status::kSuccess);
    // Reopen uses the recorded name and mode. The read position starts over, so the first line is
    // "one" again even though it was read before Close.
    ASSERT_EQ(file.Reopen(), kwdll::Status::kSuccess);
    EXPECT_TRUE(file.IsOpen());
    ASSERT_EQ(file.ReadLine(), kwdll::Status::kSuccess);
    EXPECT_STREQ(file.Line(), "one\n");
    file.Close();

    TrackedFile writer;
    ASSERT_EQ(writer.Open("C:\\R.TXT", "wb"), kwdll::Status::kSuccess);
    writer.Write("abc", 3);
    writer.Close();
    // Reopening with the recorded "wb" mode truncates once more, so the three bytes just written
    // are lost.
    ASSERT_EQ(writer.Reopen(), kwdll::Status::kSuccess);
    writer.Close();
    EXPECT_EQ(ReadHostFile(Host("R.TXT")), "");

    kwtest::RemoveHostTree(Host("R.TXT"));
    // With the file gone, Reopen fails like Open does and clears the name.
    EXPECT_EQ(file.Reopen(), kwdll::Status::kBadFileName);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_STREQ(file.Name(), "");
}

TEST_F(TrackedFileTest, CloseAndDeleteReportsTheDeletionInLastStatus) {
    WriteHostFile(Host("GONE.TXT"), "x");
    TrackedFile file;
    ASSERT_EQ(file.Open("C:\\GONE.TXT", "rb"), kwdll::Status::kSuccess);
    kwdll::SetLastStatus(static_cast<kwdll::Status>(77));
    // The deletion's outcome replaces the sentinel in last status, separately from the value
    // returned.
    EXPECT_EQ(file.CloseAndDelete(), kwdll::Status::kSuccess);
    EXPECT_EQ(kwdll::LastStatus(), kwdll::Status::kSuccess);
    EXPECT_FALSE(HostExists(Host("GONE.TXT")));
    EXPECT_FALSE(file.IsOpen());
    EXPECT_STREQ(file.Name(), "");

    TrackedFile neverOpened;
    EXPECT_EQ(neverOpened.Open("C:\\MISSING", "rb"), kwdll::Status::kBadFileName);
    // After a failed Open there is no file to close or delete. The call reports kFailure both as
    // its result and in last status.
    EXPECT_EQ(neverOpened.CloseAndDelete(), kwdll::Status::kFailure);
    EXPECT_EQ(kwdll::LastStatus(), kwdll::Status::kFailure);

    WriteHostFile(Host("KEEP.TXT"), "x");
    kwtest::SetHostWritable(Host("KEEP.TXT"), false);
    TrackedFile readOnly;
    ASSERT_EQ(readOnly.Open("C:\\KEEP.TXT", "rb"), kwdll::Status::kSuccess);
    // The file is made non-writable, so removal is expected to fail with kFailure, and the host
    // file remains.
    EXPECT_EQ(readOnly.CloseAndDelete(), kwdll::Status::kFailure);
    EXPECT_EQ(kwdll::LastStatus(), kwdll::Status::kFailure);
    EXPECT_TRUE(HostExists(Host("KEEP.TXT")));
}

TEST_F(TrackedFileTest, ExistsLooksAtThePathOnly) {
    WriteHostFile(Host("HERE.TXT"), "x");
    TrackedFile file;
    ASSERT_EQ(file.Open("C:\\HERE.TXT", "rb"), kwdll::Status::kSuccess);
    // Exists can be called statically and answers 1 or 0 for the given path. Calling it through an
    // open object neither closes that object nor changes its name. Drive Q is not mapped, so it
    // answers 0.
    EXPECT_EQ(TrackedFile::Exists("C:\\HERE.TXT"), 1);
    EXPECT_EQ(file.Exists("C:\\NOWHERE.TXT"), 0);
    EXPECT_EQ(file.Exists("Q:\\HERE.TXT"), 0);
    EXPECT_TRUE(file.IsOpen());
    EXPECT_STREQ(file.Name(), "C:\\HERE.TXT");
}

}  // namespace
