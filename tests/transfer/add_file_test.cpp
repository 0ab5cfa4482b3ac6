// AddFile: fresh copies, existing copies, forced replacement, bad paths, and
// failures that must lose nothing.
#include <functional>
#include <string>
#include <utility>

#include "briefcase/common/library_state.h"
#include "briefcase/common/progress_observer.h"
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

class AddFileTest : public TransferTest {
  protected:
    char root_[16] = "A:\\BRIEFCAS";
    kwdll::Briefcase handle_{root_};
    const std::string report_ = Pattern(40000);

    void SetUp() override { Put(Office("WORK/REPORT.DOC"), report_, kMonday); }
    uint16_t Add(const char* office, kwdll::Force force = kwdll::kUnforced) {
        return kwdll::StatusCode(kwdll::AddFile(handle_, office, force).status);
    }
};

TEST_F(AddFileTest, FreshCopyCreatesDirectoriesAndCarriesTheStamp) {
    ASSERT_EQ(Add("C:\\WORK\\REPORT.DOC"), 0);
    const std::string copy = Case("BRIEFCAS/C/WORK/REPORT.DOC");
    EXPECT_EQ(ReadHostFile(copy), report_);
    EXPECT_EQ(StampOf(copy), kMonday.Packed());
    EXPECT_EQ(ReadHostFile(Office("WORK/REPORT.DOC")), report_);

    Put(Office("ROOT.TXT"), "root", kMonday);
    ASSERT_EQ(Add("C:\\ROOT.TXT"), 0);
    EXPECT_EQ(ReadHostFile(Case("BRIEFCAS/C/ROOT.TXT")), "root");
}

// "c:" and "C:" are one drive: its copies go to one folder, named by the
// upper-case letter, never to a second folder "c" beside "C".
TEST_F(AddFileTest, LowerCaseDriveLetterGoesToTheUpperCaseFolder) {
    Put(Office("docs/notes.txt"), "notes", kMonday);
    ASSERT_EQ(Add("c:\\docs\\notes.txt"), 0);
    EXPECT_EQ(ReadHostFile(Case("BRIEFCAS/C/docs/notes.txt")), "notes");
    EXPECT_FALSE(kwtest::HostExists(Case("BRIEFCAS/c")));
    // Names are looked up case-insensitively, so the next add finds the same
    // directories and the same copy.
    EXPECT_EQ(Add("C:\\DOCS\\NOTES.TXT"), 11);
}

TEST_F(AddFileTest, ExistingCopyIsComparedNeverReplacedUnforced) {
    ASSERT_EQ(Add("C:\\WORK\\REPORT.DOC"), 0);
    EXPECT_EQ(Add("C:\\WORK\\REPORT.DOC"), 11);

    // The office file is edited: unforced add reports it and copies nothing.
    const std::string edited = Pattern(41000, 2);
    Put(Office("WORK/REPORT.DOC"), edited, kTuesday);
    EXPECT_EQ(Add("C:\\WORK\\REPORT.DOC"), 12);
    EXPECT_EQ(ReadHostFile(Case("BRIEFCAS/C/WORK/REPORT.DOC")), report_);

    // The briefcase copy is newer: 13, also untouched.
    SetStamp(Office("WORK/REPORT.DOC"), {2024, 3, 1, 0, 0, 0});
    EXPECT_EQ(Add("C:\\WORK\\REPORT.DOC"), 13);
    EXPECT_EQ(ReadHostFile(Case("BRIEFCAS/C/WORK/REPORT.DOC")), report_);

    // Forced: replaced, verified, stamped.
    SetStamp(Office("WORK/REPORT.DOC"), kTuesday);
    EXPECT_EQ(Add("C:\\WORK\\REPORT.DOC", kwdll::kForced), 0);
    EXPECT_EQ(ReadHostFile(Case("BRIEFCAS/C/WORK/REPORT.DOC")), edited);
    EXPECT_EQ(StampOf(Case("BRIEFCAS/C/WORK/REPORT.DOC")), kTuesday.Packed());
}

TEST_F(AddFileTest, PathsWithoutADriveOrTooLongAreRefused) {
    // Relative to the current directory of the current drive C: readable
    // gives 9, missing gives 1 (readability is tested first).
    EXPECT_EQ(Add("WORK\\REPORT.DOC"), 9);
    EXPECT_EQ(Add("WORK\\MISSING.DOC"), 1);
    EXPECT_EQ(Add("C:\\WORK\\MISSING.DOC"), 1);
    EXPECT_EQ(Add(""), 1);
    EXPECT_FALSE(HostExists(Case("BRIEFCAS")));

    // A briefcase path that would pass 255 characters is refused, not cut.
    const std::string dir(120, 'D');
    const std::string office = "C:\\" + dir + "\\" + dir + ".TXT";
    Put(Office((dir + "/" + dir + ".TXT").c_str()), "x", kMonday);
    ASSERT_LE(office.size(), 254u);
    EXPECT_EQ(Add(office.c_str()), 1);
    EXPECT_FALSE(HostExists(Case("BRIEFCAS")));
}

TEST_F(AddFileTest, FailedCopyIsReportedAndTheOfficeFileKept) {
    // The drive-letter directory cannot be made: a file stands in its place.
    kwtest::WriteHostFile(Case("BRIEFCAS/C"), "in the way");
    EXPECT_EQ(Add("C:\\WORK\\REPORT.DOC"), 10);
    EXPECT_EQ(ReadHostFile(Case("BRIEFCAS/C")), "in the way");
    EXPECT_EQ(ReadHostFile(Office("WORK/REPORT.DOC")), report_);
}

TEST_F(AddFileTest, ReadOnlyCopyIsNotReplacedByAForcedAdd) {
    Put(Case("BRIEFCAS/C/WORK/REPORT.DOC"), "older copy", {2024, 1, 1, 0, 0, 0});
    kwtest::SetHostWritable(Case("BRIEFCAS/C/WORK/REPORT.DOC"), false);
    EXPECT_EQ(Add("C:\\WORK\\REPORT.DOC", kwdll::kForced), 10);
    EXPECT_EQ(ReadHostFile(Case("BRIEFCAS/C/WORK/REPORT.DOC")), "older copy");
    EXPECT_EQ(ReadHostFile(Office("WORK/REPORT.DOC")), report_);
}

TEST_F(AddFileTest, FullDiskGives10AndKeepsTheOfficeFile) {
    const int status =
        transfer_test::RunWithFileSizeLimit(30000, [this] { return Add("C:\\WORK\\REPORT.DOC"); });
    EXPECT_EQ(status, 10);
    EXPECT_EQ(ReadHostFile(Office("WORK/REPORT.DOC")), report_);
    EXPECT_EQ(StampOf(Office("WORK/REPORT.DOC")), kMonday.Packed());
    EXPECT_FALSE(HostExists(Case("BRIEFCAS/C/WORK/REPORT.DOC"))) << "no partial copy";
    EXPECT_TRUE(transfer_test::Leftovers(Case("BRIEFCAS/C/WORK")).empty());
}

// A target folder that vanishes mid-copy leaves the copy nowhere to go (10);
// a source that vanishes cannot be verified (6).
TEST_F(AddFileTest, VanishingSourceOrTargetDirectoryFails) {
    {
        OnFirstBytes removeTarget([this] { kwtest::RemoveHostTree(Case("BRIEFCAS/C/WORK")); });
        EXPECT_EQ(Add("C:\\WORK\\REPORT.DOC"), 10);
    }
    {
        const std::string office = Office("WORK/REPORT.DOC");
        OnFirstBytes removeSource([&] { kwtest::RemoveHostTree(office); });
        EXPECT_EQ(Add("C:\\WORK\\REPORT.DOC", kwdll::kForced), 6);
    }
}

// A source edited while it is copied is never taken for copied: not when
// the edit keeps its size and date either (only its change time tells), nor
// when it grows. Nothing is placed, and no temporary file is left.
TEST_F(AddFileTest, SourceEditedDuringTheCopyIsNotPlaced) {
    const std::string office = Office("WORK/REPORT.DOC");
    const std::string copy = Case("BRIEFCAS/C/WORK/REPORT.DOC");
    const std::function<void()> edits[] = {
        [&] { Put(office, Pattern(40000, 2), kMonday); },
        [&] { Put(office, report_ + "more", kMonday); },
    };
    for (const auto& edit : edits) {
        Put(office, report_, kMonday);
        {
            OnFirstBytes editSource(edit);
            EXPECT_EQ(Add("C:\\WORK\\REPORT.DOC"), 6);
        }
        EXPECT_FALSE(HostExists(copy));
        EXPECT_TRUE(transfer_test::Leftovers(Case("BRIEFCAS/C/WORK")).empty());
    }
    // Unchanged, the same file goes in.
    Put(office, report_, kMonday);
    EXPECT_EQ(Add("C:\\WORK\\REPORT.DOC"), 0);
    EXPECT_EQ(ReadHostFile(copy), report_);
}

// Through the exports: the translation table and the last status.
TEST_F(AddFileTest, ExportsTranslateAndKeepTheLastStatus) {
    char root[] = "A:\\BRIEFCAS\\";
    EXPECT_EQ(KWADDFILE(root, "C:\\WORK\\REPORT.DOC"), 0);
    EXPECT_STREQ(root, "A:\\BRIEFCAS");
    EXPECT_EQ(kwdll::LastStatus(), kwdll::Status::kSuccess);
    EXPECT_EQ(KWADDFILE(root, "C:\\WORK\\REPORT.DOC"), 1);
    EXPECT_EQ(kwdll::LastStatus(), kwdll::Status::kIdentical);
    Put(Office("WORK/REPORT.DOC"), "edited", kTuesday);
    EXPECT_EQ(KWADDFILE(root, "C:\\WORK\\REPORT.DOC"), 3);
    EXPECT_EQ(kwdll::LastStatus(), kwdll::Status::kOfficeNewer);
    EXPECT_EQ(KWADDFILETRUE(root, "C:\\WORK\\REPORT.DOC"), 0);
    EXPECT_EQ(ReadHostFile(Case("BRIEFCAS/C/WORK/REPORT.DOC")), "edited");
    SetStamp(Case("BRIEFCAS/C/WORK/REPORT.DOC"), {2024, 4, 1, 0, 0, 0});
    EXPECT_EQ(KWADDFILE(root, "C:\\WORK\\REPORT.DOC"), 4);
    SetStamp(Case("BRIEFCAS/C/WORK/REPORT.DOC"), kTuesday);
    kwtest::WriteHostFile(Case("BRIEFCAS/C/WORK/REPORT.DOC"), "edited!");
    SetStamp(Case("BRIEFCAS/C/WORK/REPORT.DOC"), kTuesday);
    EXPECT_EQ(KWADDFILE(root, "C:\\WORK\\REPORT.DOC"), 5);
    EXPECT_EQ(KWADDFILE(root, "WORK\\REPORT.DOC"), 1);
    EXPECT_EQ(kwdll::LastStatus(), kwdll::Status::kNoDriveInPath);
}

}  // namespace
