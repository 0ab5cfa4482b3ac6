// Streams where both systems behave alike, run on each (the Windows build runs
// this file under Wine): buffering, text translation, modes, dates.
#include "platform/stream.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/packed_date.h"
#include "support/host_files.h"
#include "support/scratch_drive.h"

namespace {

using platform::Stream;

class StreamTest : public ::testing::Test {
  protected:
    // The host and the DOS path of a file in the test's folder.
    std::string H(std::string_view relative) const { return scratch_.Host(relative); }
    std::string D(std::string_view relative) const { return scratch_.Dos(relative); }
    std::unique_ptr<Stream> Open(std::string_view path, std::string_view mode,
                                 platform::DosError expect = platform::DosError::kNone) {
        // Starts as kGeneralFailure rather than kNone, so an Open that succeeds without ever
        // setting the error still fails the check below.
        platform::DosError error = platform::DosError::kGeneralFailure;
        auto stream = Stream::Open(path, mode, &error);
        EXPECT_EQ(error, expect) << path << " " << mode;
        // A stream must come back exactly when no error is expected; the path and mode go into the
        // failure message so a failing loop case can be told apart.
        EXPECT_EQ(stream != nullptr, expect == platform::DosError::kNone) << path << " " << mode;
        return stream;
    }
    std::string ReadAll(Stream& stream) {
        std::string out;
        char block[7];  // odd size: translation must work across block edges
        size_t n = 0;
        while ((n = stream.Read(block, sizeof block)) > 0) out.append(block, n);
        return out;
    }
    kwtest::ScratchDrive scratch_;
};

// Traced: each "\r\n" becomes "\n", the lone "\r" before "bare" stays, "\r\r\n" becomes "\r\n",
// and reading stops at the 0x1A byte, so the trailing junk is never returned.
TEST_F(StreamTest, TextModeTranslatesLineEndsAndStopsAtCtrlZ) {
    kwtest::WriteHostFile(H("in.txt"), "one\r\ntwo\r\n\rbare\r\r\nlast\x1Atrailing junk");
    // The DOS name is upper case while the host file is lower case, and the open is still expected
    // to find it.
    auto text = Open(D("IN.TXT"), "rt");
    EXPECT_EQ(ReadAll(*text), "one\ntwo\n\rbare\r\nlast");
    EXPECT_TRUE(text->AtEnd());
    EXPECT_EQ(text->GetChar(), -1);
    EXPECT_FALSE(text->HasError());

    auto byDefault = Open(D("in.txt"), "r");
    for (char expected : std::string("one\n")) EXPECT_EQ(byDefault->GetChar(), expected);
    // Reading "one\n" consumed "one\r\n" from the file, so Tell reports 5 rather than 4.
    EXPECT_EQ(byDefault->Tell(), 5) << "positions count the bytes in the file";
    ASSERT_TRUE(byDefault->Seek(0, SEEK_SET));
    std::string got;
    for (int c; (c = byDefault->GetChar()) != -1;) got += static_cast<char>(c);
    EXPECT_EQ(got, "one\ntwo\n\rbare\r\nlast") << "text is the default";

    auto binary = Open(D("in.txt"), "rb");
    EXPECT_EQ(ReadAll(*binary), "one\r\ntwo\r\n\rbare\r\r\nlast\x1Atrailing junk");
}

// 65535 'x' bytes put the '\r' at offset 65535 and the '\n' at 65536, so a 64 KiB buffer ends
// between them; the pair must still come out as a single '\n'.
TEST_F(StreamTest, CrLfSplitAcrossTheBufferIsStillOneLineEnd) {
    std::string content(64 * 1024 - 1, 'x');
    content += "\r\nend";
    kwtest::WriteHostFile(H("edge.txt"), content);
    auto text = Open(D("edge.txt"), "rt");
    std::string expect(64 * 1024 - 1, 'x');
    expect += "\nend";
    EXPECT_EQ(ReadAll(*text), expect);
}

TEST_F(StreamTest, TextWritesCrLfAndBinaryWritesBytes) {
    auto text = Open(D("out.txt"), "wt");
    EXPECT_EQ(text->Write("a\nb\n", 4), 4u);
    EXPECT_EQ(text->Close(), platform::DosError::kNone);
    EXPECT_EQ(kwtest::ReadHostFile(H("out.txt")), "a\r\nb\r\n");
    // A second Close reports an invalid handle, and a write after closing stores nothing.
    EXPECT_EQ(text->Close(), platform::DosError::kInvalidHandle) << "a closed stream stays closed";
    EXPECT_EQ(text->Write("x", 1), 0u);

    auto binary = Open(D("out.bin"), "wb");
    // In binary mode neither '\n' nor 0x1A is changed on the way out.
    EXPECT_EQ(binary->Write("a\nb\x1A", 4), 4u);
    EXPECT_EQ(binary->Close(), platform::DosError::kNone);
    EXPECT_EQ(kwtest::ReadHostFile(H("out.bin")), "a\nb\x1A");
}

TEST_F(StreamTest, OpenModesAndRefusals) {
    kwtest::WriteHostFile(H("old.txt"), "previous content");
    kwtest::MakeHostDirs(H("Dir"));
    // A missing file, a missing folder, a folder in place of a file and an unknown drive each map
    // to a distinct DOS error.
    Open(D("missing.txt"), "rb", platform::DosError::kFileNotFound);
    Open(D("NoDir\\x.txt"), "wb", platform::DosError::kPathNotFound);
    Open(D("Dir"), "rb", platform::DosError::kAccessDenied);
    Open(D("Dir"), "wb", platform::DosError::kAccessDenied);
    Open("Q:\\x.txt", "rb", platform::DosError::kInvalidDrive);
    // Every one of these modes is expected to be refused, including a repeated letter and a mix of
    // binary and text.
    for (const char* bad : {"", "a", "rw", "r++", "rbt", "wbb", "x"})
        Open(D("old.txt"), bad, platform::DosError::kInvalidParameter);
    // Some refused modes look like write modes, so this checks that no refusal emptied the file.
    EXPECT_EQ(kwtest::ReadHostFile(H("old.txt")), "previous content")
        << "refusals truncate nothing";

    auto readOnly = Open(D("old.txt"), "rb");
    // A write on a stream opened only for reading stores nothing and sets the error flag.
    EXPECT_EQ(readOnly->Write("x", 1), 0u);
    EXPECT_TRUE(readOnly->HasError());

    auto truncating = Open(D("OLD.TXT"), "wb");
    EXPECT_EQ(truncating->Close(), platform::DosError::kNone);
    EXPECT_EQ(kwtest::ReadHostFile(H("old.txt")), "");

    // A read-only file is refused for writing even to a privileged user, and
    // is not truncated by the attempt.
    kwtest::WriteHostFile(H("locked.txt"), "keep");
    kwtest::SetHostWritable(H("locked.txt"), false);
    Open(D("locked.txt"), "wb", platform::DosError::kAccessDenied);
    Open(D("locked.txt"), "r+b", platform::DosError::kAccessDenied);
    EXPECT_EQ(kwtest::ReadHostFile(H("locked.txt")), "keep");
    // Reading the read-only file is still allowed.
    EXPECT_TRUE(Open(D("locked.txt"), "rb"));
}

// Traced: reading 2 bytes leaves Tell at 2, "ab" overwrites offsets 2 and 3 so Tell is 4, the next
// read gives '4', and the file ends as "01ab456789".
TEST_F(StreamTest, UpdateModeSwitchesBetweenReadingAndWriting) {
    kwtest::WriteHostFile(H("u.bin"), "0123456789");
    auto stream = Open(D("u.bin"), "r+b");
    char two[2];
    ASSERT_EQ(stream->Read(two, 2), 2u);
    EXPECT_EQ(stream->Tell(), 2);
    EXPECT_EQ(stream->Write("ab", 2), 2u) << "writes go where reading stopped";
    EXPECT_EQ(stream->Tell(), 4);
    EXPECT_EQ(stream->GetChar(), '4') << "pending output is written before reading";
    ASSERT_TRUE(stream->Seek(-1, SEEK_END));
    EXPECT_EQ(stream->GetChar(), '9');
    EXPECT_EQ(stream->GetChar(), -1);
    EXPECT_TRUE(stream->AtEnd());
    ASSERT_TRUE(stream->Seek(0, SEEK_SET));
    EXPECT_FALSE(stream->AtEnd()) << "seeking clears the end-of-file state";
    // A seek to a position before the start fails.
    EXPECT_FALSE(stream->Seek(-100, SEEK_SET));
    EXPECT_EQ(stream->Close(), platform::DosError::kNone);
    EXPECT_EQ(kwtest::ReadHostFile(H("u.bin")), "01ab456789");

    auto fresh = Open(D("w.bin"), "w+b");
    EXPECT_EQ(fresh->Write("hello", 5), 5u);
    ASSERT_TRUE(fresh->Seek(0, SEEK_SET));
    char five[6] = {};
    EXPECT_EQ(fresh->Read(five, 5), 5u);
    EXPECT_STREQ(five, "hello");
}

TEST_F(StreamTest, SizesAndPositionsAreSixtyFourBit) {
    auto stream = Open(D("big.bin"), "w+b");
    // 2^32 + 10 is 4294967306; after one byte is written there, the end is at 4294967307, which a
    // 32-bit position could not hold.
    const int64_t beyond4G = (int64_t{1} << 32) + 10;
    ASSERT_TRUE(stream->Seek(beyond4G, SEEK_SET));  // sparse: no 4 GiB written
    EXPECT_EQ(stream->Write("z", 1), 1u);
    ASSERT_TRUE(stream->Seek(0, SEEK_END));
    EXPECT_EQ(stream->Tell(), beyond4G + 1);
    ASSERT_TRUE(stream->Seek(-1, SEEK_CUR));
    EXPECT_EQ(stream->GetChar(), 'z');
}

// 100000 bytes are read in 16384-byte blocks: six full blocks (98304 bytes), then one of 1696,
// then 0.
TEST_F(StreamTest, DirectBlockIoUsesTheFileItself) {
    std::string content;
    for (int i = 0; i < 100000; ++i) content += static_cast<char>('a' + i % 26);
    kwtest::WriteHostFile(H("d.bin"), content);
    auto in = Open(D("d.bin"), "rb");
    std::string block(16384, '\0');
    std::string got;
    for (int64_t n; (n = in->ReadDirect(block.data(), block.size())) > 0;)
        got.append(block, 0, static_cast<size_t>(n));
    EXPECT_EQ(got, content);
    EXPECT_EQ(in->ReadDirect(block.data(), block.size()), 0);

    auto out = Open(D("copy.bin"), "wb");
    EXPECT_EQ(out->Write("head:", 5), 5u);
    EXPECT_EQ(out->WriteDirect(content.data(), content.size()), 100000);
    EXPECT_EQ(out->Close(), platform::DosError::kNone);
    EXPECT_EQ(kwtest::ReadHostFile(H("copy.bin")), "head:" + content)
        << "buffered output goes out before a direct write";
    // ReadDirect on a closed stream returns -1, not 0.
    EXPECT_EQ(out->ReadDirect(block.data(), 1), -1);
}

TEST_F(StreamTest, DateAndTimeOfTheOpenFile) {
    // With UTC as the local zone, the host time set below maps directly to the packed fields.
    kwtest::ScopedTimeZone tz("UTC");
    kwtest::WriteHostFile(H("s.txt"), "x");
    // 946684799 is 23:59:59 UTC; packed times keep seconds in two-second steps, so the expected
    // stamp is 23:59:58.
    kwtest::SetHostMtime(H("s.txt"), 946684799);
    auto in = Open(D("s.txt"), "rb");
    platform::PackedDateTime stamp;
    ASSERT_EQ(in->GetDateTime(stamp), platform::DosError::kNone);
    EXPECT_EQ(stamp, (platform::PackedDateTime{platform::MakePackedDate(1999, 12, 31),
                                               platform::MakePackedTime(23, 59, 58)}));

    // Pending output is flushed first, so closing does not move the stamp.
    auto out = Open(D("t.txt"), "wb");
    const platform::PackedDateTime wanted{platform::MakePackedDate(2001, 2, 3),
                                          platform::MakePackedTime(4, 5, 6)};
    EXPECT_EQ(out->Write("pending", 7), 7u);
    // The pending "pending" bytes must be written out before the stamp is set, or writing them at
    // Close would move the modification time again.
    ASSERT_EQ(out->SetDateTime(wanted), platform::DosError::kNone);
    EXPECT_EQ(out->Close(), platform::DosError::kNone);
    EXPECT_EQ(kwtest::GetHostMtime(H("t.txt")), platform::UnpackTime(wanted));
    EXPECT_EQ(kwtest::ReadHostFile(H("t.txt")), "pending");

    // Writing through an update stream moves the stamp it reports.
    auto update = Open(D("s.txt"), "r+b");
    ASSERT_EQ(update->GetDateTime(stamp), platform::DosError::kNone);
    EXPECT_EQ(platform::PackedYear(stamp.date), 1999u);
    EXPECT_EQ(update->Write("y", 1), 1u);
    ASSERT_TRUE(update->Flush());
    ASSERT_EQ(update->GetDateTime(stamp), platform::DosError::kNone);
    // After a write and a flush the host records the current time, so the year reported must now
    // be recent rather than 1999.
    EXPECT_GT(platform::PackedYear(stamp.date), 2020u);
}

}  // namespace
