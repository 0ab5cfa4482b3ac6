// ReturnFile: the briefcase copy goes back to the office and is deleted only
// once the office file verified; every refusal and failure keeps it.
#include <string>

#include "briefcase/common/library_state.h"
#include "briefcase/transfer/file_transfer.h"
#include "kwdll.h"
#include "transfer_fixture.h"

namespace {

using kwtest::HostExists;
using kwtest::ReadHostFile;
using transfer_test::kMonday;
using transfer_test::kTuesday;
using transfer_test::OnFirstBytes;
using transfer_test::Pattern;
using transfer_test::TransferTest;

// The briefcase copy of C:\WORK\REPORT.DOC below root A:\BRIEFCAS, with the office drive letter as
// a folder C under the root; CopyHost names the same file on the host.
constexpr const char* kCopy = "A:\\BRIEFCAS\\C\\WORK\\REPORT.DOC";

// Drive C plays the office and drive A the briefcase. Each test returns kCopy through handle_
// unless it names another path.
class ReturnFileTest : public TransferTest {
  protected:
    // The root is a writable char array because kwdll::Briefcase is built from it; the 11
    // characters and the terminator fit in 16.
    char root_[16] = "A:\\BRIEFCAS";
    kwdll::Briefcase handle_{root_};
    // office_ and copy_ differ in size, as the "different sizes" refusal expects. The 40000-byte
    // limit in FullDiskGives10AndKeepsBothFiles lies between their two sizes.
    const std::string office_ = Pattern(30000, 1);
    const std::string copy_ = Pattern(50000, 2);

    std::string OfficeHost() const { return Office("WORK/REPORT.DOC"); }
    std::string CopyHost() const { return Case("BRIEFCAS/C/WORK/REPORT.DOC"); }
    // Reduces ReturnFile's result to its numeric status, so tests compare plain numbers such as 0,
    // 10 or 17.
    uint16_t Return(kwdll::Force force = kwdll::kUnforced, const char* path = kCopy) {
        return kwdll::StatusCode(kwdll::ReturnFile(handle_, path, force).status);
    }
};

// With the office file on Monday and the copy on Tuesday, the copy is newer: status 0, and the
// office file takes the copy's bytes and its Tuesday stamp.
TEST_F(ReturnFileTest, NewerCopyReplacesTheOfficeFileAndIsDeleted) {
    Put(OfficeHost(), office_, kMonday);
    Put(CopyHost(), copy_, kTuesday);
    ASSERT_EQ(Return(), 0);
    EXPECT_EQ(ReadHostFile(OfficeHost()), copy_);
    EXPECT_EQ(StampOf(OfficeHost()), kTuesday.Packed());
    EXPECT_FALSE(HostExists(CopyHost()));
    EXPECT_TRUE(HostExists(Case("BRIEFCAS/C/WORK"))) << "directories stay for the cleanup";
}

// Same bytes and same stamp on both sides count as identical. The read-only office file would make
// any write fail, so status 0 shows nothing was written.
TEST_F(ReturnFileTest, IdenticalCopyIsDeletedOfficeUntouched) {
    Put(OfficeHost(), office_, kMonday);
    Put(CopyHost(), office_, kMonday);
    kwtest::SetHostWritable(OfficeHost(), false);  // proves the office file is not written
    ASSERT_EQ(Return(), 0);
    EXPECT_EQ(ReadHostFile(OfficeHost()), office_);
    EXPECT_FALSE(HostExists(CopyHost()));
}

// One unforced refusal: the bytes and stamp for each side, and the status it must give.
struct RefusalCase {
    const char* what;
    std::string office;
    transfer_test::Stamp officeStamp;
    std::string copy;
    transfer_test::Stamp copyStamp;
    uint16_t expected;
};

// Put overwrites both files on each pass. Office newer gives 12; equal stamps with different sizes
// give 14; equal stamps and sizes with different bytes give 15.
TEST_F(ReturnFileTest, UnforcedRefusalsChangeNothing) {
    const RefusalCase cases[] = {
        {"office newer", office_, kTuesday, copy_, kMonday, 12},
        {"different sizes", office_, kMonday, copy_, kMonday, 14},
        {"different contents", Pattern(30000, 7), kMonday, office_, kMonday, 15},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.what);
        Put(OfficeHost(), c.office, c.officeStamp);
        Put(CopyHost(), c.copy, c.copyStamp);
        EXPECT_EQ(Return(), c.expected);
        EXPECT_EQ(ReadHostFile(OfficeHost()), c.office);
        EXPECT_EQ(ReadHostFile(CopyHost()), c.copy);
    }
}

// Office("WORK") must exist so that the forced return has a folder to create the file in. Unforced
// gives 17; forced writes the copy's bytes and Monday stamp and deletes the copy.
TEST_F(ReturnFileTest, MissingOfficeFileGives17UnforcedAndIsCreatedForced) {
    kwtest::MakeHostDirs(Office("WORK"));
    Put(CopyHost(), copy_, kMonday);
    EXPECT_EQ(Return(), 17);
    EXPECT_FALSE(HostExists(OfficeHost()));
    EXPECT_EQ(ReadHostFile(CopyHost()), copy_);

    ASSERT_EQ(Return(kwdll::kForced), 0);
    EXPECT_EQ(ReadHostFile(OfficeHost()), copy_);
    EXPECT_EQ(StampOf(OfficeHost()), kMonday.Packed());
    EXPECT_FALSE(HostExists(CopyHost()));
}

// Unforced, this pair would be refused with 12; forcing overrides the newer office file.
TEST_F(ReturnFileTest, ForcedReturnReplacesANewerOfficeFile) {
    Put(OfficeHost(), office_, kTuesday);
    Put(CopyHost(), copy_, kMonday);
    ASSERT_EQ(Return(kwdll::kForced), 0);
    EXPECT_EQ(ReadHostFile(OfficeHost()), copy_);
    EXPECT_FALSE(HostExists(CopyHost()));
}

// Forcing does not create a missing office folder, so the return fails with 10 and WORK is still
// absent afterwards.
TEST_F(ReturnFileTest, FailuresKeepTheBriefcaseCopy) {
    // No office directory: forced return cannot create the file.
    Put(CopyHost(), copy_, kTuesday);
    EXPECT_EQ(Return(kwdll::kForced), 10);
    EXPECT_EQ(ReadHostFile(CopyHost()), copy_);
    EXPECT_FALSE(HostExists(Office("WORK")));

    // A read-only office file: the copy back is refused.
    Put(OfficeHost(), office_, kMonday);
    kwtest::SetHostWritable(OfficeHost(), false);
    EXPECT_EQ(Return(), 10);
    EXPECT_EQ(ReadHostFile(OfficeHost()), office_);
    EXPECT_EQ(ReadHostFile(CopyHost()), copy_);
    // Forcing does not get past a read-only office file either; the failure still gives 10 and the
    // copy stays.
    EXPECT_EQ(Return(kwdll::kForced), 10);
    EXPECT_EQ(ReadHostFile(CopyHost()), copy_);
}

// Unforced and forced alike: the office file keeps its bytes and date, the
// briefcase copy stays, no temporary file is left beside the office file.
TEST_F(ReturnFileTest, FullDiskGives10AndKeepsBothFiles) {
    // In the child, writing the 50000-byte copy stops at the 40000-byte cap with EFBIG. The parent
    // reads status 10 from the child's exit code.
    for (const kwdll::Force force : {kwdll::kUnforced, kwdll::kForced}) {
        SCOPED_TRACE(force == kwdll::kForced ? "forced" : "unforced");
        Put(OfficeHost(), office_, kMonday);
        Put(CopyHost(), copy_, kTuesday);
        const int status =
            transfer_test::RunWithFileSizeLimit(40000, [this, force] { return Return(force); });
        EXPECT_EQ(status, 10);
        EXPECT_EQ(ReadHostFile(OfficeHost()), office_);
        EXPECT_EQ(StampOf(OfficeHost()), kMonday.Packed());
        EXPECT_EQ(ReadHostFile(CopyHost()), copy_);
        EXPECT_EQ(StampOf(CopyHost()), kTuesday.Packed());
        // Leftovers lists names with the replacement prefix, so an empty list means no unfinished
        // temporary file stayed beside the office file.
        EXPECT_TRUE(transfer_test::Leftovers(Office("WORK")).empty());
    }
}

// The office folder vanishes while the copy runs: the copy has no place to
// go, so the briefcase copy must stay.
TEST_F(ReturnFileTest, VanishedOfficeFolderKeepsTheBriefcaseCopy) {
    Put(OfficeHost(), office_, kMonday);
    Put(CopyHost(), copy_, kTuesday);
    // The action fires on the first progress report of bytes, which comes while the copy runs, and
    // removes the whole office WORK tree at that point.
    OnFirstBytes removeOffice([this] { kwtest::RemoveHostTree(Office("WORK")); });
    EXPECT_EQ(Return(), 10);
    EXPECT_EQ(ReadHostFile(CopyHost()), copy_);
}

// Status 1 covers a path whose copy does not exist and a file straight under the root with no
// drive-letter folder. Forcing does not change the result, and nothing is created on the office
// side.
TEST_F(ReturnFileTest, PathsThatNameNoBriefcaseCopyGive1) {
    EXPECT_EQ(Return(kwdll::kUnforced, "A:\\BRIEFCAS\\C\\WORK\\NONE.DOC"), 1);
    EXPECT_EQ(Return(kwdll::kForced, "A:\\BRIEFCAS\\C\\WORK\\NONE.DOC"), 1);
    EXPECT_FALSE(HostExists(Office("WORK")));
    // Readable, but too short to hold a drive-letter piece.
    Put(Case("LOOSE.TXT"), "x", kMonday);
    EXPECT_EQ(Return(kwdll::kForced, "A:\\LOOSE.TXT"), 1);
    EXPECT_EQ(ReadHostFile(Case("LOOSE.TXT")), "x");
}

// The exports return their own codes, not status codes: 3 for office newer, 5 for equal stamps
// with different sizes, 6 for no copy, 7 for a missing office file, and 0 for a forced success.
// LastStatus holds the status of the latest call.
TEST_F(ReturnFileTest, ExportsTranslateAndKeepTheLastStatus) {
    char root[] = "A:\\BRIEFCAS\\";
    Put(OfficeHost(), office_, kTuesday);
    Put(CopyHost(), copy_, kMonday);
    EXPECT_EQ(KWRETURNFILE(root, kCopy), 3);
    // The trailing backslash of root is removed in place by the export call.
    EXPECT_STREQ(root, "A:\\BRIEFCAS");
    EXPECT_EQ(kwdll::LastStatus(), kwdll::Status::kOfficeNewer);
    SetStamp(OfficeHost(), kMonday);
    EXPECT_EQ(KWRETURNFILE(root, kCopy), 5);
    EXPECT_EQ(KWRETURNFILE(root, "A:\\BRIEFCAS\\C\\NONE.DOC"), 6);
    EXPECT_EQ(kwdll::LastStatus(), kwdll::Status::kBadFileName);
    kwtest::RemoveHostTree(OfficeHost());
    EXPECT_EQ(KWRETURNFILE(root, kCopy), 7);
    EXPECT_EQ(KWRETURNFILETRUE(root, kCopy), 0);
    EXPECT_EQ(ReadHostFile(OfficeHost()), copy_);
    EXPECT_EQ(kwdll::LastStatus(), kwdll::Status::kSuccess);
}

}  // namespace
