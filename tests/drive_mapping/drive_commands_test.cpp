// The drives, inuse and subst commands as a user runs them: real processes on
// real directories mapped as drives, judged by output and exit code.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "support/host_files.h"
#include "support/run_command.h"

namespace {

namespace fs = std::filesystem;
using kwtest::ReadHostFile;
using kwtest::WriteHostFile;

using Outcome = kwtest::CommandOutcome;

// Builds a host tree with directories A, C and D that stand for drives of those letters, plus a
// BRIEFCAS directory on D. Each test gets a fresh tree, which TearDown removes, and every Run is a
// separate process. Only these files carry state from one command to the next.
class DriveCommands : public testing::Test {
  protected:
    void SetUp() override {
        base_ = kwtest::MakeHostTempDir("kwdll-drives");
        for (const char* drive : {"A", "C", "D"}) fs::create_directories(base_ + "/" + drive);
        // These subfolders feed subst: C and Q produce SUBST lines and WORK produces none, as the
        // expected output further down shows.
        fs::create_directories(Host("D/BRIEFCAS/C"));
        fs::create_directories(Host("D/BRIEFCAS/Q"));
        fs::create_directories(Host("D/BRIEFCAS/WORK"));
    }
    void TearDown() override { kwtest::RemoveHostTree(base_); }

    std::string Host(const std::string& relative) const { return base_ + "/" + relative; }

    // Runs "briefcase ARGS" with drives A, C and D mapped through --drive.
    Outcome Run(const std::string& args) const {
        return kwtest::RunBriefcase(
            args, {.drives = {"A=" + Host("A"), "C=" + Host("C"), "D=" + Host("D")}});
    }

    std::string base_;
};

TEST_F(DriveCommands, DrivesListsTheTableAndTheBriefcaseDrive) {
    const Outcome found = Run("drives");
    ASSERT_EQ(found.exitCode, 0) << found.output;
    // Only substrings are matched, so spacing after the other columns and any extra lines may
    // change. A is listed as removable, while C and D are fixed.
    for (const char* line : {
             "A:     removable",
             "C:     fixed",
             "D:     fixed",
             "Last drive: D:\n",
             "BRIEFCAS on drive: D: (D:\\BRIEFCAS)\n",
         }) {
        EXPECT_NE(found.output.find(line), std::string::npos) << line << "\n" << found.output;
    }
    // The host directory mapped to C appears on its own indented line.
    EXPECT_NE(found.output.find("  " + Host("C") + "\n"), std::string::npos) << found.output;

    // On the removable drive A it is not looked for.
    fs::rename(Host("D/BRIEFCAS"), Host("A/BRIEFCAS"));
    const Outcome none = Run("drives");
    EXPECT_EQ(none.exitCode, 0);
    EXPECT_NE(none.output.find("BRIEFCAS on drive: none"), std::string::npos) << none.output;
}

TEST_F(DriveCommands, InuseTestsMarksAndClears) {
    const std::string marker = Host("D/BRIEFCAS/INUSE.FLG");
    struct Step {
        std::string args;
        int exitCode;
        std::string output;
        bool markerAfter;
    };
    for (const Step& step : {
             // Steps run in order, each relying on the marker left by the one before. A trailing
             // backslash or the plain host path names the same root, and output always uses the
             // drive form. Clearing an already clear root still exits 0.
             Step{"inuse 'D:\\BRIEFCAS'", 0, "D:\\BRIEFCAS is not in use\n", false},
             Step{"inuse --mark 'D:\\BRIEFCAS\\'", 0, "D:\\BRIEFCAS is in use\n", true},
             Step{"inuse " + Host("D/BRIEFCAS"), 0, "D:\\BRIEFCAS is in use\n", true},
             Step{"inuse 'D:\\BRIEFCAS' --clear", 0, "D:\\BRIEFCAS is not in use\n", false},
             Step{"inuse 'D:\\BRIEFCAS' --clear", 0, "D:\\BRIEFCAS is not in use\n", false},
         }) {
        const Outcome outcome = Run(step.args);
        EXPECT_EQ(outcome.exitCode, step.exitCode) << step.args;
        EXPECT_EQ(outcome.output, step.output) << step.args;
        EXPECT_EQ(kwtest::HostExists(marker), step.markerAfter) << step.args;
    }

    // Letters in the marker are shown, and marking again keeps them.
    WriteHostFile(marker, "DE\r\n");
    // Marker letters are printed separated by spaces. Marking an already marked root leaves the
    // file's bytes as they were.
    EXPECT_EQ(Run("inuse 'D:\\BRIEFCAS'").output,
              "D:\\BRIEFCAS is in use; drive letters in its marker: D E\n");
    EXPECT_EQ(Run("inuse --mark 'D:\\BRIEFCAS'").exitCode, 0);
    EXPECT_EQ(ReadHostFile(marker), "DE\r\n");

    // A marker that cannot be removed is reported, not passed over.
    kwtest::SetHostWritable(marker, false);
    const Outcome stuck = Run("inuse --clear 'D:\\BRIEFCAS'");
    // A failed removal exits 1, which keeps it apart from the exit 2 used for bad input below.
    EXPECT_EQ(stuck.exitCode, 1) << stuck.output;
    EXPECT_NE(stuck.output.find("could not be removed"), std::string::npos) << stuck.output;
    EXPECT_TRUE(kwtest::HostExists(marker));
}

TEST_F(DriveCommands, BadRootsAndOptionsChangeNothing) {
    // Each is rejected with exit 2 and a message. The cases are a missing root, --mark together
    // with --clear, unmapped drive E, a root of 3 + 90 = 93 characters, and subst with no root.
    // The checks that follow show nothing was created.
    for (const std::string& args : {
             std::string("inuse --mark 'D:\\NOWHERE'"),
             std::string("inuse --mark --clear 'D:\\BRIEFCAS'"),
             std::string("inuse --mark 'E:\\BRIEFCAS'"),
             "subst 'D:\\" + std::string(90, 'L') + "'",
             std::string("subst"),
         }) {
        const Outcome outcome = Run(args);
        EXPECT_EQ(outcome.exitCode, 2) << args << "\n" << outcome.output;
        EXPECT_FALSE(outcome.output.empty()) << args;
    }
    EXPECT_FALSE(fs::exists(Host("D/NOWHERE")));
    EXPECT_FALSE(fs::exists(Host("D/BRIEFCAS/INUSE.FLG")));
}

TEST_F(DriveCommands, SubstPrintsTheTextsAndChangesNothing) {
    const std::string marker = Host("D/BRIEFCAS/INUSE.FLG");
    WriteHostFile(marker, "DE\r\n");
    // Forward slashes with a trailing slash, and the host path, both name the same root.
    for (const std::string& root : {std::string("'D:/BRIEFCAS/'"), Host("D/BRIEFCAS")}) {
        const Outcome outcome = Run("subst " + root);
        EXPECT_EQ(outcome.exitCode, 0) << root;
        // subst only prints. It writes a SUBST line per single-letter subfolder, plus a warning
        // when that letter is already mapped, as C is. Each letter in the marker gets a SUBST /D
        // line.
        EXPECT_EQ(outcome.output,
                  "SUBST C: D:\\BRIEFCAS\\C > NUL\n"
                  "WARNING: Drive C: already in use!\n"
                  "SUBST Q: D:\\BRIEFCAS\\Q > NUL\n"
                  "SUBST /D D: > NUL\n"
                  "SUBST /D E: > NUL\n")
            << root;
        EXPECT_EQ(ReadHostFile(marker), "DE\r\n") << "the marker keeps its letters";
    }
    fs::remove(marker);
    // Without the marker, the /D lines disappear.
    const Outcome unmarked = Run("subst 'D:\\BRIEFCAS'");
    EXPECT_EQ(unmarked.exitCode, 0);
    EXPECT_EQ(unmarked.output,
              "SUBST C: D:\\BRIEFCAS\\C > NUL\n"
              "WARNING: Drive C: already in use!\n"
              "SUBST Q: D:\\BRIEFCAS\\Q > NUL\n");
    EXPECT_FALSE(fs::exists(marker));
}

}  // namespace
