// The briefcase program on paths meant to lead elsewhere: "..", drive-relative
// paths, host names that are no DOS names and link loops, as real processes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "support/host_files.h"
#include "support/run_command.h"

namespace {

using Outcome = kwtest::CommandOutcome;
using kwtest::HostExists;
using kwtest::ReadHostFile;
using kwtest::WriteHostFile;

class PathSafetyCommands : public testing::Test {
  protected:
    void SetUp() override {
        base_ = kwtest::MakeHostTempDir("kwpaths-command");
        WriteHostFile(Host("C/WORK/A.TXT"), "a");
        WriteHostFile(Host("C/WORK/B.TXT"), "b");
    }
    void TearDown() override { kwtest::RemoveHostTree(base_); }

    // Runs briefcase with drive C, in a host folder below the base (the
    // current directory of C follows it), with standard error included.
    // Commands that would walk for ever are stopped after 60 s (exit 124).
    Outcome Run(const std::string& args, const std::string& folder = "C") const {
        return kwtest::RunBriefcase(
            args, {.drives = {"C=" + Host("C")}, .folder = Host(folder), .seconds = 60});
    }
    std::string Host(const std::string& relative) const { return base_ + "/" + relative; }

    std::string base_;
};

TEST_F(PathSafetyCommands, DotsNeverReachPastTheBriefcase) {
    const Outcome added = Run("add --force 'C:\\BC' 'C:\\..\\..\\WORK\\A.TXT'");
    EXPECT_EQ(added.exitCode, 0) << added.output;
    EXPECT_EQ(ReadHostFile(Host("C/WORK/A.TXT")), "a");
    EXPECT_EQ(ReadHostFile(Host("C/BC/C/WORK/A.TXT")), "a");

    for (const char* outside : {"C:\\BC\\C\\..\\..\\WORK\\B.TXT", "C:\\BC\\..\\WORK\\B.TXT"}) {
        const Outcome returned = Run(std::string("return --force 'C:\\BC' '") + outside + "'");
        EXPECT_EQ(returned.exitCode, 2) << returned.output;
        EXPECT_NE(returned.output.find("is not inside the briefcase"), std::string::npos)
            << returned.output;
        EXPECT_EQ(ReadHostFile(Host("C/WORK/B.TXT")), "b");
    }
    // Real copies named with dots, or with a doubled backslash, inside the
    // briefcase go back to their office file.
    for (const char* copy : {"C:\\BC\\C\\WORK\\..\\WORK\\A.TXT", "C:\\BC\\C\\\\WORK\\A.TXT"}) {
        WriteHostFile(Host("C/BC/C/WORK/A.TXT"), std::string("back from ") + copy);
        const Outcome back = Run(std::string("return --force 'C:\\BC' '") + copy + "'");
        EXPECT_EQ(back.exitCode, 0) << back.output;
        EXPECT_FALSE(HostExists(Host("C/BC/C/WORK/A.TXT")));
        EXPECT_EQ(ReadHostFile(Host("C/WORK/A.TXT")), std::string("back from ") + copy);
    }
}

TEST_F(PathSafetyCommands, DriveRelativePathsStartAtTheDrivesCurrentDirectory) {
    // Run in the host folder of C:\WORK, which is then C's current directory.
    const Outcome added = Run("add 'C:\\BC' 'C:A.TXT' 'C:..\\WORK\\B.TXT'", "C/WORK");
    EXPECT_EQ(added.exitCode, 0) << added.output;
    EXPECT_EQ(ReadHostFile(Host("C/BC/C/WORK/A.TXT")), "a");
    EXPECT_EQ(ReadHostFile(Host("C/BC/C/WORK/B.TXT")), "b");
    EXPECT_FALSE(HostExists(Host("C/BC/CWORK")));
    EXPECT_FALSE(HostExists(Host("C/BC/CA.TXT")));
}

TEST_F(PathSafetyCommands, AHostNameThatIsNoDosNameIsReported) {
    WriteHostFile(Host("C/WORK/x\\..\\..\\OTHER\\new.txt"), "hostile");
    WriteHostFile(Host("C/WORK/d:e.txt"), "colon");
    for (const char* name : {"'./x\\..\\..\\OTHER\\new.txt'", "./d:e.txt"}) {
        const Outcome added = Run(std::string("add 'C:\\BC' ") + name, "C/WORK");
        EXPECT_EQ(added.exitCode, 2) << added.output;
        EXPECT_NE(added.output.find("cannot be used on a DOS drive"), std::string::npos)
            << added.output;
    }
    EXPECT_FALSE(HostExists(Host("C/BC")));
    EXPECT_FALSE(HostExists(Host("C/OTHER")));
}

// A tree holding names no DOS path can carry is not whole in the briefcase:
// add-tree says which ones and fails, and status keeps listing them.
TEST_F(PathSafetyCommands, NamesNoDosPathCanCarryAreReportedByAddTreeAndStatus) {
    WriteHostFile(Host("C/WORK/d:e.txt"), "colon");
    WriteHostFile(Host("C/WORK/S/x\\y.txt"), "backslash");
    WriteHostFile(Host("C/WORK/S/OK.TXT"), "ok");
    WriteHostFile(Host("C/WORK/f:g/IN.TXT"), "below an unnamable folder");
    WriteHostFile(Host("C/WORK/.h:idden"), "hidden, left out like any dot name");

    const Outcome added = Run("add-tree 'C:\\BC' 'C:\\WORK'");
    EXPECT_EQ(added.exitCode, 1) << added.output;
    for (const char* line : {"C:\\WORK: \"d:e.txt\": not added: its name holds ':'",
                             "C:\\WORK: \"f:g\": not added: its name holds ':'",
                             "C:\\WORK\\S: \"x\\y.txt\": not added: its name holds '\\'"}) {
        EXPECT_NE(added.output.find(line), std::string::npos) << line << "\n" << added.output;
    }
    EXPECT_NE(added.output.find("; 3 failed"), std::string::npos) << added.output;
    EXPECT_EQ(added.output.find(".h:idden"), std::string::npos) << added.output;
    EXPECT_EQ(ReadHostFile(Host("C/BC/C/WORK/S/OK.TXT")), "ok");

    const Outcome status = Run("status 'C:\\BC'");
    EXPECT_EQ(status.exitCode, 1) << status.output;
    EXPECT_NE(status.output.find("C:\\WORK\n"), std::string::npos) << status.output;
    EXPECT_NE(status.output.find("  no name  d:e.txt  (office; its name holds ':'"),
              std::string::npos)
        << status.output;
    EXPECT_NE(status.output.find("  no name  x\\y.txt  (office; its name holds '\\'"),
              std::string::npos)
        << status.output;
    EXPECT_NE(status.output.find("3 entries no DOS path can name, with no copy"), std::string::npos)
        << status.output;

    // Renamed, they go in, and status has nothing more to say.
    ASSERT_EQ(::rename(Host("C/WORK/d:e.txt").c_str(), Host("C/WORK/D-E.TXT").c_str()), 0);
    ASSERT_EQ(::rename(Host("C/WORK/S/x\\y.txt").c_str(), Host("C/WORK/S/X-Y.TXT").c_str()), 0);
    ASSERT_EQ(::rename(Host("C/WORK/f:g").c_str(), Host("C/WORK/F-G").c_str()), 0);
    const Outcome again = Run("add-tree 'C:\\BC' 'C:\\WORK'");
    EXPECT_EQ(again.exitCode, 0) << again.output;
    const Outcome clean = Run("status 'C:\\BC'");
    EXPECT_EQ(clean.exitCode, 0) << clean.output;
}

TEST_F(PathSafetyCommands, LinkLoopsEndAndLinkedFoldersStayOutOfTheWalks) {
    WriteHostFile(Host("C/W/S/FILE.TXT"), "file");
    ASSERT_EQ(symlink(".", Host("C/W/S/a").c_str()), 0);
    ASSERT_EQ(symlink(".", Host("C/W/S/b").c_str()), 0);
    ASSERT_EQ(symlink(Host("C/BC").c_str(), Host("C/W/S/BC").c_str()), 0);
    const Outcome added = Run("add-tree 'C:\\BC' 'C:\\W'");
    EXPECT_EQ(added.exitCode, 0) << added.output;
    EXPECT_EQ(ReadHostFile(Host("C/BC/C/W/S/FILE.TXT")), "file");
    EXPECT_FALSE(HostExists(Host("C/BC/C/W/S/a")));
    EXPECT_FALSE(HostExists(Host("C/BC/C/W/S/BC")));

    // In the briefcase: a loop and a link to an office folder.
    kwtest::MakeHostDirs(Host("C/WORK/EMPTY"));
    ASSERT_EQ(symlink(".", Host("C/BC/C/LOOP").c_str()), 0);
    ASSERT_EQ(symlink(Host("C/WORK").c_str(), Host("C/BC/C/W/OFFICE").c_str()), 0);
    const Outcome counted = Run("count 'C:\\BC'");
    EXPECT_EQ(counted.exitCode, 0) << counted.output;
    EXPECT_EQ(counted.output, "1 files\n");
    const Outcome status = Run("status 'C:\\BC'");
    EXPECT_NE(status.exitCode, 124) << status.output;
    EXPECT_EQ(status.output.find("A.TXT"), std::string::npos) << status.output;
    kwtest::RemoveHostTree(Host("C/BC/C/W/S/FILE.TXT"));
    const Outcome cleaned = Run("cleanup 'C:\\BC'");
    EXPECT_EQ(cleaned.exitCode, 0) << cleaned.output;
    EXPECT_TRUE(HostExists(Host("C/WORK/EMPTY")));
    EXPECT_FALSE(HostExists(Host("C/BC/C/W/S")));
}

}  // namespace
