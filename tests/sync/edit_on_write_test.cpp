// The race shim itself, on a plain program (dd writing 4 KiB blocks): the
// edit lands once, at the chosen write, with the stamp kept when asked; the
// kill lands at the chosen write, with the blocks before it written.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

#include "support/host_files.h"
#include "support/run_command.h"
#include "sync_bench.h"

namespace {

using synctest::ReadPlain;

class EditOnWrite : public testing::Test {
  protected:
    // source holds a 5 * 4096-byte Pattern, which is five blocks for dd's bs=4096. other gets a
    // fixed mtime so that a kept stamp can be checked.
    void SetUp() override {
        base_ = kwtest::MakeHostTempDir("kwshim");
        kwtest::WriteHostFile(base_ + "/source", kwtest::Pattern(5 * 4096, 3));
        kwtest::WriteHostFile(base_ + "/other", "before");
        kwtest::SetHostMtime(base_ + "/other", 1700000000);
    }
    void TearDown() override { kwtest::RemoveHostTree(base_); }

    // Adds the shim through LD_PRELOAD and names the file where it records what fired. dd runs
    // with a 30-second deadline, so a hang ends in a kill.
    kwtest::CommandOutcome Dd(std::vector<std::string> settings) const {
        settings.push_back(std::string("LD_PRELOAD=") + EDIT_ON_WRITE_PATH);
        settings.push_back("KWTEST_FIRED=" + base_ + "/fired");
        return kwtest::RunProgram({"/bin/dd", "if=" + base_ + "/source", "of=" + base_ + "/target",
                                   "bs=4096", "status=none"},
                                  settings, 30);
    }

    std::string base_;
};

// The edit to other fires during dd's writes to target. Afterwards target is whole, other holds
// the new text with its old stamp, and fired has one line.
TEST_F(EditOnWrite, EditsOnceAtTheChosenWriteKeepingTheStamp) {
    const kwtest::CommandOutcome out =
        Dd({"KWTEST_EDIT_WHEN=" + base_ + "/target", "KWTEST_EDIT_AT=2",
            "KWTEST_EDIT_FILE=" + base_ + "/other", "KWTEST_EDIT_TEXT=after, longer",
            "KWTEST_EDIT_KEEP_STAMP=1"});
    ASSERT_EQ(out.exitCode, 0) << out.output;
    EXPECT_EQ(ReadPlain(base_ + "/target"), kwtest::Pattern(5 * 4096, 3));
    EXPECT_EQ(ReadPlain(base_ + "/other"), "after, longer");
    EXPECT_EQ(kwtest::GetHostMtime(base_ + "/other"), 1700000000);
    EXPECT_EQ(ReadPlain(base_ + "/fired"), "edit " + base_ + "/target\n");
}

TEST_F(EditOnWrite, KillsAtTheChosenWrite) {
    const kwtest::CommandOutcome out =
        Dd({"KWTEST_KILL_WHEN=" + base_ + "/target", "KWTEST_KILL_AT=3"});
    EXPECT_EQ(out.signal, SIGKILL) << out.output;
    // KWTEST_KILL_AT=3 kills dd at the third write, so only the first two blocks (8192 bytes)
    // reach target.
    EXPECT_EQ(ReadPlain(base_ + "/target"), kwtest::Pattern(5 * 4096, 3).substr(0, 2 * 4096));
    EXPECT_EQ(ReadPlain(base_ + "/fired"), "kill " + base_ + "/target\n");
}

TEST_F(EditOnWrite, WritesElsewhereAreLeftAlone) {
    const kwtest::CommandOutcome out =
        Dd({"KWTEST_KILL_WHEN=/no/such/place/", "KWTEST_EDIT_WHEN=/no/such/place/",
            "KWTEST_EDIT_FILE=" + base_ + "/other", "KWTEST_EDIT_TEXT=after"});
    EXPECT_EQ(out.exitCode, 0) << out.output;
    EXPECT_EQ(ReadPlain(base_ + "/other"), "before");
    EXPECT_FALSE(ReadPlain(base_ + "/fired").has_value());
}

}  // namespace
