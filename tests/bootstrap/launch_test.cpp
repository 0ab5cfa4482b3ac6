#include "bootstrap/launch.h"

#include <signal.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "test_medium.h"

namespace {

using bootstrap::LaunchAndWait;
using setuprun_test::ReadFile;
using setuprun_test::ScratchDir;
using setuprun_test::WriteFile;

TEST(LaunchAndWait, StartFailuresReturnTheirCodeAtOnce) {
    ScratchDir dir;
    WriteFile(dir / "plain.txt", "no interpreter line, no machine code\n");
    std::filesystem::create_directory(dir / "folder");
    const std::pair<std::string, int16_t> cases[] = {
        {dir / "missing", 2},
        {dir / "plain.txt/inner", 3},
        {dir / "folder", 5},
        {dir / "plain.txt", 11},
    };
    platform::QuitWatch watch;
    for (const auto& [program, code] : cases) {
        const bootstrap::LaunchResult result = LaunchAndWait(program, "/I:x", watch);
        EXPECT_EQ(result.end, bootstrap::LaunchResult::End::kNotStarted) << program;
        EXPECT_EQ(platform::DosErrorNumber(result.startError), code) << program;
    }
}

TEST(LaunchAndWait, WaitsForTheEndAndGivesItsExitStatus) {
    ScratchDir dir;
    // Written without the execute bit: the launch adds it.
    WriteFile(dir / "installer",
              "#!/bin/sh\nsleep 0.3\nprintf '%s|' \"$#\" \"$@\" > \"$(dirname \"$0\")/seen\"\n"
              "exit 7\n");
    WriteFile(dir / "killed", "#!/bin/sh\nkill -9 $$\n");
    platform::QuitWatch watch;
    auto start = std::chrono::steady_clock::now();
    const bootstrap::LaunchResult ended =
        LaunchAndWait(dir / "installer", "/I:/media/with space/SETUP.INF", watch);
    EXPECT_EQ(ended.end, bootstrap::LaunchResult::End::kExited);
    EXPECT_EQ(ended.status, 7);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
    EXPECT_EQ(ReadFile(dir / "seen"), "1|/I:/media/with space/SETUP.INF|");

    const bootstrap::LaunchResult killed = LaunchAndWait(dir / "killed", "/I:x", watch);
    EXPECT_EQ(killed.end, bootstrap::LaunchResult::End::kExited);
    EXPECT_EQ(killed.status, 128 + SIGKILL);
}

TEST(LaunchAndWait, QuitSignalEndsTheWaitAndLeavesTheProgramRunning) {
    for (int quit : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(quit);
        ScratchDir dir;
        // The program asks its parent, the waiting test, to quit, then lingers.
        WriteFile(dir / "installer", "#!/bin/sh\necho $$ > \"$(dirname \"$0\")/pid\"\nkill -" +
                                         std::to_string(quit) + " $PPID\nexec sleep 30\n");
        platform::QuitWatch watch;
        const bootstrap::LaunchResult result = LaunchAndWait(dir / "installer", "/I:x", watch);
        EXPECT_EQ(result.end, bootstrap::LaunchResult::End::kQuitRequested);
        EXPECT_EQ(result.status, quit);
        pid_t child = std::stoi(ReadFile(dir / "pid"));
        EXPECT_EQ(kill(child, 0), 0) << "the program was left running";
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
}

// The program asks for the quit and ends at once; by the time the wait looks,
// both have happened, and the quit must win.
TEST(ChildProcess, QuitPendingTogetherWithTheEndWins) {
    ScratchDir dir;
    WriteFile(dir / "installer", "#!/bin/sh\nkill -TERM $PPID\nexit 0\n", /*executable=*/true);
    platform::QuitWatch watch;
    platform::ChildProcess child(watch);
    ASSERT_EQ(child.Start(dir / "installer", {}), platform::DosError::kNone);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const platform::ChildProcess::WaitResult result = child.Wait();
    EXPECT_EQ(result.end, platform::ChildProcess::WaitEnd::kQuitRequested);
    EXPECT_EQ(result.code, SIGTERM);
    child.Stop();  // reaps it
}

// One child per object: a second start is refused while the first runs, and
// allowed again once it has been waited for.
TEST(ChildProcess, RefusesASecondStartUntilTheFirstIsWaitedFor) {
    ScratchDir dir;
    // It waits until "go" exists (ten seconds at most), so the first child is
    // still running.
    WriteFile(dir / "installer",
              "#!/bin/sh\nfor i in $(seq 200); do [ -e \"$(dirname \"$0\")/go\" ] && break; "
              "sleep 0.05; done\nexit 3\n",
              /*executable=*/true);
    platform::QuitWatch watch;
    platform::ChildProcess child(watch);
    ASSERT_EQ(child.Start(dir / "installer", {}), platform::DosError::kNone);
    EXPECT_EQ(child.Start(dir / "installer", {}), platform::DosError::kGeneralFailure);
    WriteFile(dir / "go", "");
    const platform::ChildProcess::WaitResult first = child.Wait();
    EXPECT_EQ(first.end, platform::ChildProcess::WaitEnd::kExited);
    EXPECT_EQ(first.code, 3);
    ASSERT_EQ(child.Start(dir / "installer", {}), platform::DosError::kNone);
    EXPECT_EQ(child.Wait().code, 3);
}

}  // namespace
