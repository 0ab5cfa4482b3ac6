// briefcase add, return and compare as a user runs them: real processes on
// real folders, judged by output, exit code and the files left behind.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/host_files.h"
#include "support/run_command.h"

namespace {

namespace fs = std::filesystem;
using kwtest::HostExists;
using kwtest::ReadHostFile;
using kwtest::WriteHostFile;

using Outcome = kwtest::CommandOutcome;

class TransferCommand : public testing::Test {
  protected:
    void SetUp() override {
        base_ = kwtest::MakeHostTempDir("kwdll-transfer");
        fs::create_directories(base_ + "/office/WORK");
        fs::create_directories(base_ + "/usb");
        WriteHostFile(base_ + "/office/WORK/REPORT.DOC", "quarterly figures");
        kwtest::SetHostMtime(base_ + "/office/WORK/REPORT.DOC", 1700000000);
    }
    void TearDown() override { kwtest::RemoveHostTree(base_); }

    // Runs "briefcase ARGS" in folder (relative to the base) with drive C on
    // the office folder.
    Outcome Run(const std::string& args, const std::string& folder = "") const {
        return kwtest::RunBriefcase(args, {.environment = {"KWDLL_DRIVES='C=" + base_ + "/office'"},
                                           .folder = base_ + "/" + folder});
    }
    std::string Host(const std::string& relative) const { return base_ + "/" + relative; }

    std::string base_;
};

TEST_F(TransferCommand, RoundTripWithDosPaths) {
    const std::string drives = "--drive C=" + Host("office") + " --drive A=" + Host("usb") + " ";
    const std::string copy = "usb/BRIEFCAS/C/WORK/REPORT.DOC";

    Outcome add = Run(drives + "add 'A:\\BRIEFCAS\\' 'C:\\WORK\\REPORT.DOC'");
    EXPECT_EQ(add.exitCode, 0) << add.output;
    EXPECT_TRUE(Contains(add, "C:\\WORK\\REPORT.DOC: Success (status 0, KWADDFILE 0)"));
    EXPECT_EQ(ReadHostFile(Host(copy)), "quarterly figures");
    EXPECT_EQ(kwtest::GetHostMtime(Host(copy)), 1700000000);

    add = Run(drives + "add 'A:\\BRIEFCAS' 'C:\\WORK\\REPORT.DOC'");
    EXPECT_EQ(add.exitCode, 0) << "already identical is in the briefcase";
    EXPECT_TRUE(Contains(add, "Files are identical (status 11, KWADDFILE 1)")) << add.output;

    Outcome compare =
        Run(drives +
            "compare 'A:\\BRIEFCAS' 'C:\\WORK\\REPORT.DOC' 'A:\\BRIEFCAS\\C\\WORK\\REPORT.DOC'");
    EXPECT_EQ(compare.exitCode, 0);
    EXPECT_TRUE(Contains(compare, "Files are identical (status 11, KWCOMPAREFILES 11)"));

    // Edited in the briefcase: newer there, so it goes back.
    WriteHostFile(Host(copy), "revised figures");
    kwtest::SetHostMtime(Host(copy), 1700086400);
    compare =
        Run(drives +
            "compare 'A:\\BRIEFCAS' 'C:\\WORK\\REPORT.DOC' 'A:\\BRIEFCAS\\C\\WORK\\REPORT.DOC'");
    EXPECT_EQ(compare.exitCode, 1);
    EXPECT_TRUE(Contains(compare, "Briefcase file is newer (status 13, KWCOMPAREFILES 4)"));

    const Outcome back = Run(drives + "return 'A:\\BRIEFCAS' 'A:\\BRIEFCAS\\C\\WORK\\REPORT.DOC'");
    EXPECT_EQ(back.exitCode, 0) << back.output;
    EXPECT_TRUE(Contains(back, "Success (status 0, KWRETURNFILE 0)"));
    EXPECT_EQ(ReadHostFile(Host("office/WORK/REPORT.DOC")), "revised figures");
    EXPECT_FALSE(HostExists(Host(copy)));
}

// A host folder as root gets a drive letter for its parent (A, the first
// free one here); host and plain relative file names map through the table.
TEST_F(TransferCommand, HostPathsGetDriveLetters) {
    const Outcome add = Run("add " + Host("usb/BRIEFCAS") + " WORK/REPORT.DOC", "office");
    EXPECT_EQ(add.exitCode, 0) << add.output;
    EXPECT_TRUE(Contains(add, "C:\\WORK\\REPORT.DOC: Success"));
    const std::string copy = Host("usb/BRIEFCAS/C/WORK/REPORT.DOC");
    ASSERT_EQ(ReadHostFile(copy), "quarterly figures");

    WriteHostFile(copy, "from the road");
    kwtest::SetHostMtime(copy, 1700086400);
    const Outcome back = Run("return ./usb/BRIEFCAS/ ./usb/BRIEFCAS/C/WORK/REPORT.DOC");
    EXPECT_EQ(back.exitCode, 0) << back.output;
    EXPECT_TRUE(Contains(back, "A:\\BRIEFCAS\\C\\WORK\\REPORT.DOC: Success"));
    EXPECT_EQ(ReadHostFile(Host("office/WORK/REPORT.DOC")), "from the road");
    EXPECT_FALSE(HostExists(copy));

    const Outcome help = Run("add --help");
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(Contains(help, "drive letter for its parent folder"));
}

TEST_F(TransferCommand, FailuresAreReportedAndChangeNothingElse) {
    const std::string root = Host("usb/BRIEFCAS");
    // One good file, one missing: the good one is added, the run fails.
    Outcome add = Run("add " + root + " ./office/WORK/REPORT.DOC ./office/WORK/NONE.DOC");
    EXPECT_EQ(add.exitCode, 1);
    EXPECT_TRUE(Contains(add, "C:\\WORK\\NONE.DOC: Bad file name (status 1, KWADDFILE 1)"));
    EXPECT_TRUE(HostExists(Host("usb/BRIEFCAS/C/WORK/REPORT.DOC")));

    // The office file is newer: the unforced add copies nothing.
    WriteHostFile(Host("office/WORK/REPORT.DOC"), "newer in the office");
    add = Run("add " + root + " ./office/WORK/REPORT.DOC");
    EXPECT_EQ(add.exitCode, 1);
    EXPECT_TRUE(Contains(add, "Office file is newer (status 12, KWADDFILE 3)"));
    EXPECT_EQ(ReadHostFile(Host("usb/BRIEFCAS/C/WORK/REPORT.DOC")), "quarterly figures");
    add = Run("add --force " + root + " ./office/WORK/REPORT.DOC");
    EXPECT_EQ(add.exitCode, 0) << add.output;
    EXPECT_EQ(ReadHostFile(Host("usb/BRIEFCAS/C/WORK/REPORT.DOC")), "newer in the office");

    // A file outside the briefcase is refused before anything runs.
    const Outcome outside = Run("return " + root + " ./office/WORK/REPORT.DOC");
    EXPECT_EQ(outside.exitCode, 2);
    EXPECT_TRUE(Contains(outside, "is not inside the briefcase"));
    EXPECT_TRUE(HostExists(Host("usb/BRIEFCAS/C/WORK/REPORT.DOC")));

    // Unmapped drive, unopenable file for compare.
    EXPECT_EQ(Run("add " + root + " 'Q:\\X.DOC'").exitCode, 2);
    const Outcome compare =
        Run("compare " + root + " ./office/WORK/NONE.DOC ./usb/BRIEFCAS/C/WORK/REPORT.DOC");
    EXPECT_EQ(compare.exitCode, 2);
    EXPECT_TRUE(Contains(compare, "cannot be opened (status 22, KWCOMPAREFILES 9)"));
}

}  // namespace
