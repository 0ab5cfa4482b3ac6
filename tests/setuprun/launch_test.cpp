/*
 * Tests bootstrap::LaunchAndWait, which starts a program with one argument and waits for it. A
 * start failure returns a numeric code at once, and a normal run returns 0 only after the program
 * ends. A quit signal sent to the waiting process ends the wait with kLaunchQuitRequested and
 * leaves the program running. Each case works in its own ScratchDir.
 */
#include "bootstrap/launch.h"

#include <signal.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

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
    // Expected codes: missing file 2, a path through a regular file 3, a folder 5, a file that is
    // neither script nor binary 11.
    const std::pair<std::string, int16_t> cases[] = {
        {dir / "missing", 2},
        {dir / "plain.txt/inner", 3},
        {dir / "folder", 5},
        {dir / "plain.txt", 11},
    };
    for (const auto& [program, code] : cases) {
        EXPECT_EQ(LaunchAndWait(program, "/I:x"), code) << program;
    }
}

TEST(LaunchAndWait, WaitsForTheEndAndPassesOneArgument) {
    ScratchDir dir;
    // Written without the execute bit: the launch adds it.
    WriteFile(dir / "installer",
              "#!/bin/sh\nsleep 0.3\nprintf '%s|' \"$#\" \"$@\" > \"$(dirname \"$0\")/seen\"\n");
    auto start = std::chrono::steady_clock::now();
    // The space stays inside the single argument, and the call cannot return before the script's
    // 0.3 s sleep.
    EXPECT_EQ(LaunchAndWait(dir / "installer", "/I:/media/with space/SETUP.INF"), 0);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
    EXPECT_EQ(ReadFile(dir / "seen"), "1|/I:/media/with space/SETUP.INF|");
}

TEST(LaunchAndWait, QuitSignalEndsTheWaitAndLeavesTheProgramRunning) {
    for (int quit : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(quit);
        ScratchDir dir;
        // The program asks its parent, the waiting test, to quit, then lingers.
        WriteFile(dir / "installer", "#!/bin/sh\necho $$ > \"$(dirname \"$0\")/pid\"\nkill -" +
                                         std::to_string(quit) + " $PPID\nexec sleep 30\n");
        EXPECT_EQ(LaunchAndWait(dir / "installer", "/I:x"), bootstrap::kLaunchQuitRequested);
        pid_t child = std::stoi(ReadFile(dir / "pid"));
        EXPECT_EQ(kill(child, 0), 0) << "the program was left running";
        // Kills and reaps the lingering sleep so no process outlives the test.
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
}

}  // namespace
