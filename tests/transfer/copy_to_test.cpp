// TrackedFile::CopyTo: blocks, stamps, unopenable ends and a full disk.
#include <string>

#include "briefcase/common/library_state.h"
#include "briefcase/common/tracked_file.h"
#include "briefcase/transfer/file_transfer.h"
#include "transfer_fixture.h"

namespace {

using kwtest::ReadHostFile;
using transfer_test::Pattern;
using transfer_test::TransferTest;

constexpr size_t kBlock = kwdll::kTransferBufferSize;

class CopyToTest : public TransferTest {
  protected:
    // Copies C:\SRC.DAT (written with bytes and Monday's stamp) to target.
    uint16_t CopySource(const std::string& bytes, const char* target) {
        Put(Office("SRC.DAT"), bytes, transfer_test::kMonday);
        kwdll::TrackedFile source;
        EXPECT_EQ(source.Open("C:\\SRC.DAT", "rb"), kwdll::Status::kSuccess);
        source.Close();
        return kwdll::StatusCode(source.CopyTo(target).status);
    }
};

TEST_F(CopyToTest, CopiesEveryLengthAndCarriesTheStamp) {
    char root[] = "A:\\BRIEFCAS";
    kwdll::Briefcase handle(root);
    for (size_t size : {size_t{0}, size_t{1}, kBlock, 2 * kBlock + 100}) {
        SCOPED_TRACE(size);
        const std::string bytes = Pattern(size, static_cast<unsigned>(size));
        ASSERT_EQ(CopySource(bytes, "A:\\COPY.DAT"), 0);
        EXPECT_EQ(ReadHostFile(Case("COPY.DAT")), bytes);
        EXPECT_EQ(StampOf(Case("COPY.DAT")), transfer_test::kMonday.Packed());
        EXPECT_EQ(kwdll::CompareFiles(handle, "C:\\SRC.DAT", "A:\\COPY.DAT"),
                  kwdll::Status::kIdentical);
    }
}

TEST_F(CopyToTest, LongerTargetIsCutToTheSourceLength) {
    kwtest::WriteHostFile(Case("COPY.DAT"), Pattern(5 * kBlock, 9));
    ASSERT_EQ(CopySource("short", "A:\\COPY.DAT"), 0);
    EXPECT_EQ(ReadHostFile(Case("COPY.DAT")), "short");
}

TEST_F(CopyToTest, OpenFileIsNeitherUsedNorMoved) {
    const std::string bytes = Pattern(kBlock + 10);
    kwtest::WriteHostFile(Office("SRC.DAT"), bytes);
    kwdll::TrackedFile source;
    ASSERT_EQ(source.Open("C:\\SRC.DAT", "rb"), kwdll::Status::kSuccess);
    char head[300];
    ASSERT_EQ(source.GetStream()->Read(head, sizeof head), sizeof head);
    ASSERT_EQ(source.CopyTo("A:\\COPY.DAT"), kwdll::Status::kSuccess);
    EXPECT_EQ(ReadHostFile(Case("COPY.DAT")), bytes);
    EXPECT_TRUE(source.IsOpen());
    EXPECT_EQ(source.GetStream()->Tell(), 300);
}

TEST_F(CopyToTest, UnopenableSourceOrTargetGives1AndTouchesNothing) {
    // Missing target directory.
    EXPECT_EQ(CopySource("data", "A:\\NODIR\\COPY.DAT"), 1);
    EXPECT_FALSE(kwtest::HostExists(Case("NODIR")));

    // Read-only target: refused, kept as it was.
    kwtest::WriteHostFile(Case("RO.DAT"), "keep me");
    kwtest::SetHostWritable(Case("RO.DAT"), false);
    EXPECT_EQ(CopySource("data", "A:\\RO.DAT"), 1);
    EXPECT_EQ(ReadHostFile(Case("RO.DAT")), "keep me");

    // A source that vanished after it was recorded: the existing target stays.
    kwtest::WriteHostFile(Case("OLD.DAT"), "old contents");
    Put(Office("GONE.DAT"), "x", transfer_test::kMonday);
    kwdll::TrackedFile source;
    ASSERT_EQ(source.Open("C:\\GONE.DAT", "rb"), kwdll::Status::kSuccess);
    source.Close();
    kwtest::RemoveHostTree(Office("GONE.DAT"));
    EXPECT_EQ(source.CopyTo("A:\\OLD.DAT"), kwdll::Status::kBadFileName);
    EXPECT_EQ(ReadHostFile(Case("OLD.DAT")), "old contents");
}

// A copy that runs out of room part-way: the write that crosses the limit is
// short (19); one that cannot write a byte fails outright (20). The target
// stays exactly as it was (or absent), no temporary file is left, the source
// is untouched. The identical small files compared right after it (buffer 0
// still full of the large file) must compare equal.
TEST_F(CopyToTest, FullDiskPartWayGives19Or20AndKeepsTheTarget) {
    const std::string bytes = Pattern(4 * kBlock);
    Put(Office("SRC.DAT"), bytes, transfer_test::kMonday);
    Put(Office("S1.DAT"), "small", transfer_test::kMonday);
    Put(Office("S2.DAT"), "small", transfer_test::kMonday);
    struct Limit {
        uint64_t bytes;
        int expected;
        bool targetExists;
    };
    for (const Limit limit : {Limit{2 * kBlock + 1000, 19, false}, Limit{2 * kBlock, 20, false},
                              Limit{2 * kBlock + 1000, 19, true}}) {
        SCOPED_TRACE(testing::Message() << limit.bytes << (limit.targetExists ? " over old" : ""));
        kwtest::RemoveHostTree(Case("COPY.DAT"));
        if (limit.targetExists) Put(Case("COPY.DAT"), "old contents", transfer_test::kTuesday);
        const int result = transfer_test::RunWithFileSizeLimit(limit.bytes, [] {
            kwdll::TrackedFile source;
            if (source.Open("C:\\SRC.DAT", "rb") != kwdll::Status::kSuccess) return 100;
            source.Close();
            const int copied = kwdll::StatusCode(source.CopyTo("A:\\COPY.DAT").status);
            kwdll::TrackedFile small;
            if (small.Open("C:\\S1.DAT", "rb") != kwdll::Status::kSuccess) return 101;
            if (small.CompareContents("C:\\S2.DAT") != kwdll::Status::kSuccess) return 102;
            return copied;
        });
        EXPECT_EQ(result, limit.expected);
        if (limit.targetExists) {
            EXPECT_EQ(ReadHostFile(Case("COPY.DAT")), "old contents");
            EXPECT_EQ(StampOf(Case("COPY.DAT")), transfer_test::kTuesday.Packed());
        } else {
            EXPECT_FALSE(kwtest::HostExists(Case("COPY.DAT")));
        }
        EXPECT_TRUE(transfer_test::Leftovers(drives_.Host('A')).empty());
        EXPECT_EQ(ReadHostFile(Office("SRC.DAT")), bytes);
    }
}

}  // namespace
