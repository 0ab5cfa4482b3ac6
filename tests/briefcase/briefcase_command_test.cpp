// The briefcase command as a user runs it: a real process on real
// directories, judged by its output and exit code.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/host_files.h"
#include "support/run_command.h"

namespace {

namespace fs = std::filesystem;

using Outcome = kwtest::CommandOutcome;

// Runs "briefcase ARGS" through the shell with KWDLL_DRIVES as given ("" to
// leave it unset).
Outcome RunBriefcase(const std::string& args, const std::string& drivesVariable = "") {
    // The value is wrapped in single quotes because the command goes through the shell; a table
    // such as "C=relative/dir;D=/x" would otherwise be cut at the semicolon into two shell
    // commands.
    kwtest::BriefcaseOptions options;
    if (!drivesVariable.empty()) options.environment = {"KWDLL_DRIVES='" + drivesVariable + "'"};
    return kwtest::RunBriefcase(args, options);
}

// Each test gets a fresh host folder with C and D inside. Only C is ever mapped by DriveC, so D
// stands for a host directory that no drive covers unless KWDLL_DRIVES maps it.
class BriefcaseCommand : public testing::Test {
  protected:
    void SetUp() override {
        base_ = kwtest::MakeHostTempDir("kwdll-command");
        fs::create_directories(base_ + "/C");
        fs::create_directories(base_ + "/D");
    }
    void TearDown() override { kwtest::RemoveHostTree(base_); }
    // The trailing space lets the option be glued straight in front of a subcommand, e.g. "--drive
    // C=/tmp/x/C mkdir ...".
    std::string DriveC() const { return "--drive C=" + base_ + "/C "; }
    std::string C(const std::string& relative) const { return base_ + "/C/" + relative; }

    std::string base_;
};

// Help must name every subcommand and the --drive option, and a subcommand's own help must name
// its argument. The bare "version" subcommand prints exactly one line, while --version starts with
// the program name and carries the same version in parentheses.
TEST_F(BriefcaseCommand, HelpAndVersion) {
    const Outcome help = RunBriefcase("--help");
    EXPECT_EQ(help.exitCode, 0);
    for (const char* command : {"version", "mkdir", "rmdir", "free", "--drive"}) {
        EXPECT_NE(help.output.find(command), std::string::npos) << command;
    }
    const Outcome mkdirHelp = RunBriefcase("mkdir --help");
    EXPECT_EQ(mkdirHelp.exitCode, 0);
    EXPECT_NE(mkdirHelp.output.find("PATH"), std::string::npos);

    const Outcome version = RunBriefcase("version");
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.output, "KWDLL version 1\n");
    const Outcome dashVersion = RunBriefcase("--version");
    EXPECT_EQ(dashVersion.exitCode, 0);
    EXPECT_EQ(dashVersion.output.rfind("briefcase ", 0), 0u) << dashVersion.output;
    EXPECT_NE(dashVersion.output.find("(KWDLL version 1)"), std::string::npos);

    // Running with no subcommand and running with an unknown one both count as failures.
    EXPECT_NE(RunBriefcase("").exitCode, 0) << "a subcommand is required";
    EXPECT_NE(RunBriefcase("frobnicate").exitCode, 0);
}

TEST_F(BriefcaseCommand, MkdirTakesDosAndHostPaths) {
    // The DOS path is single-quoted so the shell hands its backslashes through untouched; the
    // missing WORK level is made too.
    Outcome dos = RunBriefcase(DriveC() + "mkdir 'C:\\WORK\\SUB'");
    EXPECT_EQ(dos.exitCode, 0) << dos.output;
    EXPECT_EQ(dos.output, "Success\n");
    EXPECT_TRUE(fs::is_directory(C("WORK/SUB")));

    // A host path works as well as long as it lies under a mapped drive's directory.
    Outcome host = RunBriefcase(DriveC() + "mkdir " + C("HOST/DEEP"));
    EXPECT_EQ(host.exitCode, 0) << host.output;
    EXPECT_TRUE(fs::is_directory(C("HOST/DEEP")));

    // --drive may follow the subcommand too.
    Outcome after = RunBriefcase("mkdir 'C:\\AFTER' " + DriveC());
    EXPECT_EQ(after.exitCode, 0) << after.output;
    EXPECT_TRUE(fs::is_directory(C("AFTER")));
}

// A plain file stands where a directory is needed, so the command exits 1 and reports it, and the
// file's name is not reused as a directory elsewhere on C.
TEST_F(BriefcaseCommand, MkdirReportsADirectoryThatCouldNotBeMade) {
    kwtest::WriteHostFile(C("FILE"), "x");
    const Outcome blocked = RunBriefcase(DriveC() + "mkdir 'C:\\FILE\\SUB'");
    EXPECT_EQ(blocked.exitCode, 1) << blocked.output;
    EXPECT_NE(blocked.output.find("could not be created"), std::string::npos) << blocked.output;
    EXPECT_FALSE(fs::exists(C("SUB")));
}

// A non-empty directory is refused with exit 1 and the status text, and its file survives; an
// empty one, named by host path, goes away with "Success".
TEST_F(BriefcaseCommand, RmdirPrintsTheStatusTextAndFailsOnNonEmpty) {
    kwtest::WriteHostFile(C("FULL/KEEP.TXT"), "x");
    fs::create_directories(C("EMPTY"));
    const Outcome full = RunBriefcase(DriveC() + "rmdir 'C:\\FULL'");
    EXPECT_EQ(full.exitCode, 1);
    EXPECT_NE(full.output.find("Bad parameter passed to function"), std::string::npos);
    EXPECT_TRUE(fs::exists(C("FULL/KEEP.TXT")));
    const Outcome empty = RunBriefcase(DriveC() + "rmdir " + C("EMPTY"));
    EXPECT_EQ(empty.exitCode, 0) << empty.output;
    EXPECT_EQ(empty.output, "Success\n");
    EXPECT_FALSE(fs::exists(C("EMPTY")));
}

// The line must start with the drive name and state a byte count other than zero, which holds
// because the scratch folder sits on a disk with free space.
TEST_F(BriefcaseCommand, FreeNamesTheDriveAndItsBytes) {
    const Outcome free = RunBriefcase(DriveC() + "free 'C:\\'");
    EXPECT_EQ(free.exitCode, 0) << free.output;
    EXPECT_EQ(free.output.rfind("C: ", 0), 0u) << free.output;
    EXPECT_NE(free.output.find(" bytes free"), std::string::npos);
    EXPECT_EQ(free.output.find("C: 0 bytes"), std::string::npos) << free.output;
}

TEST_F(BriefcaseCommand, UnmappedDrivesAreNamedBeforeAnythingHappens) {
    // Every subcommand stops with exit 2 on drive Q, whether it is written in upper or lower case
    // or has no path after the colon. The message names the drive and the --drive option that
    // would map it.
    for (const std::string& args :
         {DriveC() + "mkdir 'Q:\\NEW'", DriveC() + "rmdir 'q:\\OLD'", DriveC() + "free 'Q:'"}) {
        const Outcome outcome = RunBriefcase(args);
        EXPECT_EQ(outcome.exitCode, 2) << args;
        EXPECT_NE(outcome.output.find("drive Q:"), std::string::npos) << outcome.output;
        EXPECT_NE(outcome.output.find("--drive Q="), std::string::npos) << outcome.output;
    }
    // A host path under D, which is not mapped here, is refused the same way and nothing is
    // created there.
    const Outcome outside = RunBriefcase(DriveC() + "mkdir " + base_ + "/D/NEW");
    EXPECT_EQ(outside.exitCode, 2);
    EXPECT_NE(outside.output.find("no mapped drive"), std::string::npos) << outside.output;
    EXPECT_FALSE(fs::exists(base_ + "/D/NEW"));
}

TEST_F(BriefcaseCommand, DriveOptionsReplaceTheEnvironmentTable) {
    // KWDLL_DRIVES alone is enough to map D.
    const Outcome fromEnvironment = RunBriefcase("mkdir 'D:\\ENV'", "D=" + base_ + "/D");
    EXPECT_EQ(fromEnvironment.exitCode, 0) << fromEnvironment.output;
    EXPECT_TRUE(fs::is_directory(base_ + "/D/ENV"));

    // Any --drive option replaces the whole variable table rather than adding to it, so D is no
    // longer mapped.
    const Outcome replaced = RunBriefcase(DriveC() + "mkdir 'D:\\ENV2'", "D=" + base_ + "/D");
    EXPECT_EQ(replaced.exitCode, 2) << "D is not in the --drive table";
    EXPECT_FALSE(fs::exists(base_ + "/D/ENV2"));

    // A two-letter drive name, a directory that does not exist, and an option without "=" are each
    // rejected with exit 2.
    for (const char* bad :
         {"--drive CC=/tmp mkdir X", "--drive C=/no/such/dir mkdir 'C:\\X'", "--drive C mkdir X"}) {
        const Outcome outcome = RunBriefcase(bad);
        EXPECT_EQ(outcome.exitCode, 2) << bad << ": " << outcome.output;
    }
}

// A malformed KWDLL_DRIVES maps no drive; each bad entry is named, so the
// empty table is never a mystery. A good table, or --drive, says nothing.
TEST_F(BriefcaseCommand, MalformedDriveVariableEntriesAreNamed) {
    // The good entry sits beside bad ones to show that one bad entry leaves the whole table empty.
    const std::string good = "D=" + base_ + "/D";
    struct Case {
        std::string variable;
        std::vector<std::string> named;
    } cases[] = {
        {"C:/tmp", {"'C:/tmp' is not of the form X=/directory"}},
        {"C=relative/dir;" + good, {"'C=relative/dir' does not name an absolute directory"}},
        {good + ";d=/tmp;Q:x", {"'d=/tmp': drive D: is mapped twice", "'Q:x'"}},
    };
    // "drives" still exits 0 when the variable is bad. Each bad entry gets its own warning,
    // followed by a note that the variable is ignored and that no drive is mapped; with a --drive
    // option present, no warning appears at all.
    for (const Case& c : cases) {
        const Outcome drives = RunBriefcase("drives", c.variable);
        EXPECT_EQ(drives.exitCode, 0) << c.variable;
        for (const std::string& text : c.named) {
            EXPECT_NE(drives.output.find("warning: KWDLL_DRIVES: entry " + text), std::string::npos)
                << c.variable << "\n"
                << drives.output;
        }
        EXPECT_NE(drives.output.find("KWDLL_DRIVES is not used"), std::string::npos);
        EXPECT_NE(drives.output.find("No drive is mapped."), std::string::npos) << drives.output;
        const Outcome replaced = RunBriefcase(DriveC() + "drives", c.variable);
        EXPECT_EQ(replaced.output.find("warning"), std::string::npos) << replaced.output;
    }
    // A well-formed variable by itself draws no warning.
    EXPECT_EQ(RunBriefcase("drives", good).output.find("warning"), std::string::npos);
}

}  // namespace
