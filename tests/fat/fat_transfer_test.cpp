// Add, compare and return with the briefcase on a FAT stick: the copy carries
// its office file's date although the file system stamps files itself, and the
// comparison works in the stick's two-second steps.
#include <set>
#include <string>

#include "briefcase/common/briefcase_handle.h"
#include "briefcase/transfer/file_transfer.h"
#include "fat_stick_fixture.h"
#include "platform/replacement.h"

namespace {

using fattest::At;
using fattest::Entries;
using fattest::FatStickTest;
using fattest::Pattern;
using kwtest::HostExists;
using kwtest::ReadHostFile;

class FatTransfer : public FatStickTest {
  protected:
    uint16_t Compare(const char* office, const char* copy) {
        kwdll::Briefcase handle(root_);
        return kwdll::StatusCode(kwdll::CompareFiles(handle, office, copy));
    }
};

TEST_P(FatTransfer, AddedCopyCarriesTheOfficeDateAndComparesIdentical) {
    // Several blocks, so the file system has written (and stamped) the copy
    // after its date was first set.
    const std::string report = Pattern(40000);
    Put(Office("WORK/REPORT.DOC"), report, At(22, 13, 20));

    ASSERT_EQ(Add("C:\\WORK\\REPORT.DOC"), 0);
    const std::string copy = Stick("BRIEFCAS/C/WORK/REPORT.DOC");
    EXPECT_EQ(ReadHostFile(copy), report);
    EXPECT_EQ(StampOf(copy), Packed(At(22, 13, 20)));
    EXPECT_EQ(Compare("C:\\WORK\\REPORT.DOC", "A:\\BRIEFCAS\\C\\WORK\\REPORT.DOC"), 11);
    EXPECT_EQ(Add("C:\\WORK\\REPORT.DOC"), 11);  // already there, nothing copied

    // The office file moves on: unforced leaves the copy, forced replaces it.
    Put(Office("WORK/REPORT.DOC"), "edited in the office", At(23, 0, 0));
    EXPECT_EQ(Add("C:\\WORK\\REPORT.DOC"), 12);
    EXPECT_EQ(ReadHostFile(copy), report);
    ASSERT_EQ(Add("C:\\WORK\\REPORT.DOC", kwdll::kForced), 0);
    EXPECT_EQ(ReadHostFile(copy), "edited in the office");
    EXPECT_EQ(StampOf(copy), Packed(At(23, 0, 0)));
}

TEST_P(FatTransfer, EmptyAndLongNamedFilesKeepTheirDates) {
    Put(Office("Projekt Plan/leer.txt"), "", At(8, 0, 0));
    Put(Office("Projekt Plan/a rather long file name.with.dots"), "x", At(9, 30, 4));
    ASSERT_EQ(Add("C:\\Projekt Plan\\leer.txt"), 0);
    ASSERT_EQ(Add("C:\\Projekt Plan\\a rather long file name.with.dots"), 0);
    EXPECT_EQ(StampOf(Stick("BRIEFCAS/C/Projekt Plan/leer.txt")), Packed(At(8, 0, 0)));
    EXPECT_EQ(ReadHostFile(Stick("BRIEFCAS/C/Projekt Plan/a rather long file name.with.dots")),
              "x");
    EXPECT_EQ(StampOf(Stick("BRIEFCAS/C/Projekt Plan/a rather long file name.with.dots")),
              Packed(At(9, 30, 4)));
}

// The stick keeps times in two-second steps; the comparison works in the same
// steps, so an odd second on the office side is no difference.
TEST_P(FatTransfer, ComparisonInTwoSecondSteps) {
    struct Case {
        int officeSecond;
        int copySecond;  // set on the stick after the add
        uint16_t expected;
    };
    const Case cases[] = {
        {1, 0, 11},  // the stick holds 10:00:00 for both
        {0, 1, 11},  // 10:00:01 on the stick reads back as 10:00:00
        {0, 2, 13},  // one step later on the stick: the briefcase file is newer
        {3, 0, 12},  // one step later in the office
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.officeSecond << " against " << c.copySecond);
        Put(Office("T/STEP.TXT"), "same bytes", At(10, 0, c.officeSecond));
        ASSERT_EQ(Add("C:\\T\\STEP.TXT", kwdll::kForced), 0);
        const std::string copy = Stick("BRIEFCAS/C/T/STEP.TXT");
        kwtest::SetHostMtime(copy, At(10, 0, c.copySecond));
        EXPECT_EQ(kwtest::GetHostMtime(copy), At(10, 0, c.copySecond / 2 * 2));
        EXPECT_EQ(Compare("C:\\T\\STEP.TXT", "A:\\BRIEFCAS\\C\\T\\STEP.TXT"), c.expected);
    }
}

TEST_P(FatTransfer, ReturnCarriesAnEditOnTheStickBackAndEmptiesTheBriefcase) {
    Put(Office("WORK/A.TXT"), "version 1", At(9, 0, 0));
    Put(Office("WORK/B.TXT"), "unchanged", At(9, 0, 0));
    Put(Office("WORK/C.TXT"), "office copy", At(9, 0, 0));
    for (const char* name : {"C:\\WORK\\A.TXT", "C:\\WORK\\B.TXT", "C:\\WORK\\C.TXT"})
        ASSERT_EQ(Add(name), 0) << name;

    // Edited on the road: the stick's copy is newer and goes back.
    Put(Stick("BRIEFCAS/C/WORK/A.TXT"), "version 2, edited on the stick", At(18, 30, 0));
    EXPECT_EQ(Return("A:\\BRIEFCAS\\C\\WORK\\A.TXT"), 0);
    EXPECT_EQ(ReadHostFile(Office("WORK/A.TXT")), "version 2, edited on the stick");
    EXPECT_EQ(StampOf(Office("WORK/A.TXT")), Packed(At(18, 30, 0)));
    EXPECT_FALSE(HostExists(Stick("BRIEFCAS/C/WORK/A.TXT")));

    // Identical: only the copy goes.
    EXPECT_EQ(Return("A:\\BRIEFCAS\\C\\WORK\\B.TXT"), 0);
    EXPECT_FALSE(HostExists(Stick("BRIEFCAS/C/WORK/B.TXT")));
    EXPECT_EQ(ReadHostFile(Office("WORK/B.TXT")), "unchanged");

    // Office newer: nothing moves.
    Put(Office("WORK/C.TXT"), "office copy, edited later", At(19, 0, 0));
    EXPECT_EQ(Return("A:\\BRIEFCAS\\C\\WORK\\C.TXT"), 12);
    EXPECT_EQ(ReadHostFile(Office("WORK/C.TXT")), "office copy, edited later");
    EXPECT_EQ(ReadHostFile(Stick("BRIEFCAS/C/WORK/C.TXT")), "office copy");
}

TEST_P(FatTransfer, ForcedReturnCreatesAMissingOfficeFile) {
    Put(Office("WORK/GONE.TXT"), "kept on the stick", At(9, 0, 0));
    ASSERT_EQ(Add("C:\\WORK\\GONE.TXT"), 0);
    ASSERT_EQ(::unlink(Office("WORK/GONE.TXT").c_str()), 0);
    EXPECT_EQ(Return("A:\\BRIEFCAS\\C\\WORK\\GONE.TXT"), 17);
    EXPECT_TRUE(HostExists(Stick("BRIEFCAS/C/WORK/GONE.TXT")));
    EXPECT_EQ(Return("A:\\BRIEFCAS\\C\\WORK\\GONE.TXT", kwdll::kForced), 0);
    EXPECT_EQ(ReadHostFile(Office("WORK/GONE.TXT")), "kept on the stick");
    EXPECT_EQ(StampOf(Office("WORK/GONE.TXT")), Packed(At(9, 0, 0)));
}

// Long names take extra directory entries on FAT. Many copies with long
// names are renamed into place in one folder; every one must still hold its
// own bytes, and no temporary file is left.
TEST_P(FatTransfer, ManyLongNamesInOneFolderKeepTheirBytes) {
    constexpr int kFiles = 40;
    for (int i = 0; i < kFiles; ++i) {
        const std::string name = "a rather long document name " + std::to_string(i) + ".txt";
        Put(Office("LONG/" + name), Pattern(1500 + i, static_cast<unsigned>(i)), At(9, 0, 0));
        ASSERT_EQ(Add(("C:\\LONG\\" + name).c_str()), 0) << name;
    }
    std::set<std::string> names;
    for (const std::string& entry : Entries(Stick("BRIEFCAS/C/LONG"))) {
        EXPECT_FALSE(platform::IsReplacementName(entry)) << entry;
        names.insert(entry);
    }
    EXPECT_EQ(names.size(), static_cast<size_t>(kFiles));
    for (int i = 0; i < kFiles; ++i) {
        const std::string name = "a rather long document name " + std::to_string(i) + ".txt";
        EXPECT_EQ(
            Compare(("C:\\LONG\\" + name).c_str(), ("A:\\BRIEFCAS\\C\\LONG\\" + name).c_str()), 11)
            << name;
    }
}

FAT_STICK_TYPES(FatTransfer);

}  // namespace
