// The tree commands of the briefcase program, run as real processes on real
// directories and judged by their output, JSON and exit codes.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "support/host_files.h"
#include "support/run_command.h"

namespace {

using Outcome = kwtest::CommandOutcome;

class TreeCommands : public testing::Test {
  protected:
    void SetUp() override {
        base_ = kwtest::MakeHostTempDir("kwtree-command");
        kwtest::MakeHostDirs(base_ + "/C");
        kwtest::MakeHostDirs(base_ + "/A/BC");
    }
    void TearDown() override { kwtest::RemoveHostTree(base_); }

    // Runs briefcase with drives C and A; standard error is kept apart unless
    // asked for.
    Outcome Run(const std::string& args, bool withErrors = false) const {
        return kwtest::RunBriefcase(args, {.drives = {"C=" + base_ + "/C", "A=" + base_ + "/A"},
                                           .errors = withErrors ? kwtest::StandardError::kJoined
                                                                : kwtest::StandardError::kApart});
    }
    void Write(const std::string& relative, const std::string& bytes, std::time_t when) const {
        kwtest::WriteHostFile(base_ + "/" + relative, bytes);
        kwtest::SetHostMtime(base_ + "/" + relative, when);
    }
    std::string Host(const std::string& relative) const { return base_ + "/" + relative; }

    std::string base_;
};

TEST_F(TreeCommands, AddTreeCountStatusCleanupDelete) {
    const std::time_t t0 = 1715940000;  // May 2024
    Write("C/W/TOP.TXT", "top", t0);
    Write("C/W/A/ONE.TXT", "one", t0);
    Write("C/W/A/A1/DEEP.TXT", "deep", t0);
    Write("C/W/B/TWO.TXT", "two", t0);

    Outcome added = Run("add-tree 'A:\\BC' 'C:\\W'");
    EXPECT_EQ(added.exitCode, 0) << added.output;
    // The folder's own files count too (TOP.TXT).
    EXPECT_NE(added.output.find("added 4 files (13 bytes);"), std::string::npos) << added.output;
    // Host paths work as well; the copies are there now, so all are skipped. (The
    // pattern also picks the directories walked into, so it is "*", not "*.TXT".)
    added = Run("add-tree " + Host("A/BC") + " " + Host("C/W") + " '*'");
    EXPECT_EQ(added.exitCode, 0);
    EXPECT_NE(added.output.find("added 0 files (0 bytes);"), std::string::npos) << added.output;
    EXPECT_NE(added.output.find("; 4 identical;"), std::string::npos) << added.output;
    EXPECT_EQ(Run("count 'A:\\BC'").output, "4 files\n");

    Write("C/W/A/ONE.TXT", "one, edited", t0 + 60);  // office newer
    Write("C/W/B/NEW.TXT", "new", t0);               // no copy yet
    const Outcome text = Run("status 'A:\\BC'");
    EXPECT_EQ(text.exitCode, 1) << "differences";
    EXPECT_NE(text.output.find("changed  ONE.TXT  (office file is newer"), std::string::npos)
        << text.output;
    EXPECT_NE(text.output.find("missing  NEW.TXT"), std::string::npos) << text.output;
    EXPECT_NE(text.output.find("1 changed, 1 missing from the briefcase, 0 gone from the office, 0 "
                               "new office directories, in 2 office directories"),
              std::string::npos)
        << text.output;

    const Outcome json = Run("status --json 'A:\\BC'");
    ASSERT_EQ(json.exitCode, 1);
    const nlohmann::json report = nlohmann::json::parse(json.output);
    EXPECT_EQ(report["summary"]["changed"], 1);
    EXPECT_EQ(report["summary"]["missing"], 1);
    EXPECT_EQ(report["summary"]["in_sync"], false);
    ASSERT_EQ(report["directories"].size(), 2u);
    const nlohmann::json& first = report["directories"][0];
    EXPECT_EQ(first["office_directory"], "C:\\W\\A");
    EXPECT_EQ(first["changed"][0]["name"], "ONE.TXT");
    EXPECT_EQ(first["changed"][0]["newer"], "office");
    EXPECT_EQ(first["changed"][0]["briefcase"]["size"], 3);
    EXPECT_EQ(first["changed"][0]["office"]["size"], 11);
    EXPECT_EQ(report["directories"][1]["missing"][0]["name"], "NEW.TXT");

    EXPECT_EQ(Run("delete 'A:\\BC\\C\\W\\A\\A1\\DEEP.TXT'").exitCode, 0);
    EXPECT_FALSE(kwtest::HostExists(Host("A/BC/C/W/A/A1/DEEP.TXT")));
    EXPECT_EQ(Run("delete 'A:\\BC\\C\\W\\A\\A1\\DEEP.TXT'").exitCode, 1);  // gone already
    EXPECT_EQ(Run("cleanup 'A:\\BC'").exitCode, 0);
    EXPECT_FALSE(kwtest::HostExists(Host("A/BC/C/W/A/A1")));
    EXPECT_TRUE(kwtest::HostExists(Host("A/BC/C/W/A/ONE.TXT")));
    EXPECT_EQ(Run("count 'A:\\BC'").output, "3 files\n");
}

TEST_F(TreeCommands, AddTreeReportsFailedFilesAndExitsNonZero) {
    Write("C/W/A/GOOD.TXT", "good", 1715940000);
    Write("C/W/B/BAD.TXT", "bad", 1715940000);
    // The briefcase directory for B is a file, so the copy cannot be made.
    Write("A/BC/C/W/B", "in the way", 1715940000);
    const Outcome added = Run("add-tree 'A:\\BC' 'C:\\W'", true);
    EXPECT_EQ(added.exitCode, 1);
    EXPECT_NE(added.output.find("C:\\W\\B\\BAD.TXT: not added: Copy failed (status 10)"),
              std::string::npos)
        << added.output;
    EXPECT_NE(added.output.find("added 1 files (4 bytes);"), std::string::npos) << added.output;
    EXPECT_NE(added.output.find("; 1 failed"), std::string::npos) << added.output;
}

// A host briefcase folder deeper than a drive's root gets a letter for its
// parent, as with add: otherwise its copies would map back to made-up office
// paths and status would see none of them.
TEST_F(TreeCommands, HostRootBelowADriveGetsALetterForItsParent) {
    const std::time_t t0 = 1715940000;
    Write("C/W/A/ONE.TXT", "one", t0);
    kwtest::MakeHostDirs(Host("A/usb/BC"));
    const std::string root = Host("A/usb/BC");

    EXPECT_EQ(Run("add-tree " + root + " 'C:\\W'").exitCode, 0);
    EXPECT_TRUE(kwtest::HostExists(Host("A/usb/BC/C/W/A/ONE.TXT")));
    EXPECT_EQ(Run("count " + root).output, "1 files\n");
    Write("C/W/A/ONE.TXT", "one, edited", t0 + 60);
    const Outcome text = Run("status " + root);
    EXPECT_NE(text.output.find("changed  ONE.TXT  (office file is newer"), std::string::npos)
        << text.output;
}

TEST_F(TreeCommands, BadArgumentsAreRefusedBeforeAnythingRuns) {
    EXPECT_EQ(Run("count 'Q:\\BC'").exitCode, 2);                            // unmapped drive
    EXPECT_EQ(Run("count 'A:\\" + std::string(90, 'X') + "'").exitCode, 2);  // root too long
    EXPECT_EQ(Run("add-tree 'A:\\BC'").exitCode, 2);                         // DIR missing
    // A DOS root below a folder, however it is spelled: its copies would be
    // read back from the root's own folder as their drive, so none could ever
    // be returned. Every command that takes a root refuses it with the reason.
    Write("C/W/ONE.TXT", "one", 1715940000);
    const std::string deepCopy = "'A:\\USB\\BC\\C\\W\\ONE.TXT'";
    const std::string commands[] = {
        "add-tree 'A:\\USB\\BC' 'C:\\W'",
        "add 'A:\\USB\\BC' 'C:\\W\\ONE.TXT'",
        "add --force 'A:USB\\BC' 'C:\\W\\ONE.TXT'",
        "add 'A:\\BC\\..\\USB\\BC\\' 'C:\\W\\ONE.TXT'",
        "return --force 'A:\\USB\\BC' " + deepCopy,
        "compare 'A:\\USB\\BC' 'C:\\W\\ONE.TXT' " + deepCopy,
        "count 'A:\\USB\\BC'",
        "cleanup 'A:\\USB\\BC'",
        "status 'A:\\USB\\BC'",
        "sync 'A:\\USB\\BC'",
        "inuse 'A:\\USB\\BC'",
        "subst 'A:\\USB\\BC'",
    };
    for (const std::string& command : commands) {
        const Outcome deep = Run(command, true);
        EXPECT_EQ(deep.exitCode, 2) << command << "\n" << deep.output;
        EXPECT_NE(deep.output.find("BC: a briefcase root is a folder in a drive's root"),
                  std::string::npos)
            << command << "\n"
            << deep.output;
    }
    EXPECT_FALSE(kwtest::HostExists(Host("A/USB")));
    const Outcome help = Run("--help");
    for (const char* command : {"add-tree", "count", "cleanup", "delete", "status"}) {
        EXPECT_NE(help.output.find(command), std::string::npos) << command;
    }
}

}  // namespace
