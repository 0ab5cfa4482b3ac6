// The progress of the real programs: a line redrawn on a terminal (standard
// error on a pseudo-terminal, standard output on a pipe, whose bytes must be
// those of a run without progress), plain lines into a pipe with --progress,
// and none without it or with -q.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "support/host_files.h"
#include "support/run_command.h"

namespace {

struct TerminalRun {
    int exitCode = -1;
    std::string out;       // standard output
    std::string terminal;  // what standard error wrote to the terminal, byte for byte
};

// Runs argv with standard error on a new pseudo-terminal (the controlling
// terminal of a new session), standard output on a pipe and no input, in
// the folder cwd (empty: this one).
TerminalRun RunOnTerminal(const std::vector<std::string>& argv, const std::string& cwd = "") {
    TerminalRun run;
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
        ADD_FAILURE() << "no pseudo-terminal";
        return run;
    }
    const std::string slaveName = ::ptsname(master);
    int out[2];
    if (::pipe(out) != 0) {
        ADD_FAILURE() << "no pipe";
        return run;
    }
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setsid();
        const int slave = ::open(slaveName.c_str(), O_RDWR);
        const int nothing = ::open("/dev/null", O_RDONLY);
        if (slave < 0 || nothing < 0 || (!cwd.empty() && ::chdir(cwd.c_str()) != 0)) ::_exit(126);
        ::dup2(nothing, 0);
        ::dup2(out[1], 1);
        ::dup2(slave, 2);
        ::close(out[0]);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    ::close(out[1]);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    bool outOpen = true, terminalOpen = true;
    while ((outOpen || terminalOpen) && std::chrono::steady_clock::now() < deadline) {
        pollfd ready[2] = {{out[0], outOpen ? short(POLLIN) : short(0), 0},
                           {master, terminalOpen ? short(POLLIN) : short(0), 0}};
        if (::poll(ready, 2, 200) <= 0) continue;
        char buffer[4096];
        if (ready[0].revents != 0) {
            const ssize_t got = ::read(out[0], buffer, sizeof buffer);
            if (got <= 0)
                outOpen = false;
            else
                run.out.append(buffer, static_cast<size_t>(got));
        }
        if (ready[1].revents != 0) {
            const ssize_t got = ::read(master, buffer, sizeof buffer);
            if (got <= 0)
                terminalOpen = false;  // EIO: the program's end is closed
            else
                run.terminal.append(buffer, static_cast<size_t>(got));
        }
    }
    if (outOpen || terminalOpen) {
        ADD_FAILURE() << "still running after a minute: " << argv[0];
        ::kill(pid, SIGKILL);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(out[0]);
    ::close(master);
    if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    return run;
}

std::string Quoted(const std::vector<std::string>& argv) {
    std::string command;
    for (const std::string& arg : argv) command += " '" + arg + "'";
    return command;
}

// A fresh temporary folder with an office tree C/W (three files, one in a
// subfolder) and a packable file P/SETUP.EXE.
class Fixture {
  public:
    Fixture() : base_(kwtest::MakeHostTempDir("kwdll-progress")) {
        kwtest::WriteHostFile(base_ + "/C/W/A.TXT", "first\n");
        kwtest::WriteHostFile(base_ + "/C/W/B.TXT", kwtest::Pattern(70000));
        kwtest::WriteHostFile(base_ + "/C/W/S/C.TXT", "third\n");
        kwtest::MakeHostDirs(base_ + "/A");
        kwtest::WriteHostFile(base_ + "/P/SETUP.EXE", kwtest::Pattern(300000, 7));
    }
    ~Fixture() { kwtest::RemoveHostTree(base_); }
    Fixture(const Fixture&) = delete;
    Fixture& operator=(const Fixture&) = delete;

    std::string Path(const std::string& relative) const { return base_ + "/" + relative; }

    std::vector<std::string> Briefcase(std::vector<std::string> args) const {
        std::vector<std::string> argv = {BRIEFCASE_PATH, "--drive", "C=" + base_ + "/C", "--drive",
                                         "A=" + base_ + "/A"};
        argv.insert(argv.end(), args.begin(), args.end());
        return argv;
    }

    // Runs argv with both streams on pipes: standard output, and standard
    // error in *err.
    kwtest::CommandOutcome Piped(const std::vector<std::string>& argv, std::string* err) const {
        const std::string errPath = base_ + "/stderr.txt";
        kwtest::CommandOutcome outcome =
            kwtest::RunCommand(Quoted(argv) + " </dev/null 2>'" + errPath + "'");
        *err = kwtest::ReadHostFile(errPath);
        return outcome;
    }

    // An edit of every office file since the briefcase took them out.
    void EditOffice() const {
        for (const char* name : {"W/A.TXT", "W/B.TXT", "W/S/C.TXT"}) {
            kwtest::WriteHostFile(base_ + "/C/" + name, kwtest::Pattern(50000, 3));
            kwtest::SetHostMtime(base_ + "/C/" + name, 1900000000);
        }
    }

  private:
    std::string base_;
};

// What a terminal shows once every redrawn line was erased: no line may be
// left behind.
void ExpectErasedLine(const std::string& terminal, const std::string& label) {
    EXPECT_EQ(terminal.find('\n'), std::string::npos) << terminal;
    ASSERT_TRUE(terminal.starts_with("\r\033[K" + label + ": ")) << terminal;
    EXPECT_TRUE(terminal.ends_with("\r\033[K")) << "the line was left on the terminal";
}

TEST(ToolProgress, BriefcaseDrawsAndErasesItsLineOnATerminalAndKeepsStandardOutput) {
    Fixture onTerminal, piped;
    const TerminalRun tree = RunOnTerminal(onTerminal.Briefcase({"add-tree", "A:\\BC", "C:\\W"}));
    std::string err;
    const kwtest::CommandOutcome plain =
        piped.Piped(piped.Briefcase({"add-tree", "A:\\BC", "C:\\W"}), &err);
    EXPECT_EQ(tree.exitCode, 0);
    EXPECT_EQ(tree.out, plain.output);
    EXPECT_EQ(err, "");
    ExpectErasedLine(tree.terminal, "add-tree");

    // sync knows its total: every item of its plan.
    onTerminal.EditOffice();
    const TerminalRun sync = RunOnTerminal(onTerminal.Briefcase({"sync", "A:\\BC"}));
    EXPECT_EQ(sync.exitCode, 0) << sync.out << sync.terminal;
    EXPECT_NE(sync.out.find("sync: 3 refreshed"), std::string::npos) << sync.out;
    ExpectErasedLine(sync.terminal, "sync");
    EXPECT_NE(sync.terminal.find(": planning"), std::string::npos) << sync.terminal;
    EXPECT_NE(sync.terminal.find("\r\033[Ksync: 0/"), std::string::npos) << sync.terminal;

    // -q: no line at all, on a terminal too.
    onTerminal.EditOffice();
    const TerminalRun quiet = RunOnTerminal(onTerminal.Briefcase({"sync", "-q", "A:\\BC"}));
    EXPECT_EQ(quiet.exitCode, 0);
    EXPECT_EQ(quiet.terminal, "");
}

TEST(ToolProgress, ArcvDrawsAndErasesItsLineOnATerminalAndKeepsStandardOutput) {
    // Run in the folder of the files, so that stdout names them alike.
    Fixture onTerminal, piped;
    const std::vector<std::string> packing = {ARCV_PATH, "pack",      "-c",         "--chunk-size",
                                              "16384",   "SETUP.EXE", "INSTALL.BIN"};
    const TerminalRun pack = RunOnTerminal(packing, onTerminal.Path("P"));
    const kwtest::CommandOutcome plain =
        kwtest::RunCommand("cd '" + piped.Path("P") + "' &&" + Quoted(packing) + " 2>/dev/null");
    EXPECT_EQ(pack.exitCode, 0);
    EXPECT_EQ(pack.out, plain.output);
    ExpectErasedLine(pack.terminal, "packing SETUP.EXE");
    EXPECT_NE(pack.terminal.find(" of 300.0 kB ("), std::string::npos) << pack.terminal;

    const TerminalRun extract =
        RunOnTerminal({ARCV_PATH, "extract", "INSTALL.BIN", "OUT.EXE"}, onTerminal.Path("P"));
    EXPECT_EQ(extract.exitCode, 0);
    EXPECT_EQ(extract.out, "");
    ExpectErasedLine(extract.terminal, "extracting INSTALL.BIN");
    EXPECT_EQ(kwtest::ReadHostFile(onTerminal.Path("P/OUT.EXE")), kwtest::Pattern(300000, 7));
}

TEST(ToolProgress, IntoAPipeOnlyWithProgressAndNeverWithQuiet) {
    struct Case {
        const char* what;
        std::vector<std::string> args;  // briefcase's, or arcv's when they start with "arcv"
        const char* line;               // the final line expected, or null for none
    };
    const std::vector<Case> cases = {
        {"add-tree --progress",
         {"add-tree", "--progress", "A:\\BC", "C:\\W"},
         "add-tree: done: 3 files, 70.0 kB"},
        {"add-tree", {"add-tree", "A:\\BC", "C:\\W"}, nullptr},
        {"add-tree -q --progress", {"add-tree", "-q", "--progress", "A:\\BC", "C:\\W"}, nullptr},
        {"status --progress", {"status", "--progress", "A:\\BC"}, "status: done: "},
        {"status -q --progress", {"status", "--progress", "-q", "A:\\BC"}, nullptr},
        {"sync --progress", {"sync", "--progress", "A:\\BC"}, "sync: done: "},
        {"sync", {"sync", "A:\\BC"}, nullptr},
        {"arcv pack --progress",
         {"arcv", "pack", "--progress", "SETUP.EXE", "I.BIN"},
         "packing SETUP.EXE: done: 300.0 kB of 300.0 kB (100%)"},
        {"arcv pack", {"arcv", "pack", "SETUP.EXE", "J.BIN"}, nullptr},
        {"arcv test -q --progress", {"arcv", "test", "-q", "--progress", "I.BIN"}, nullptr},
        {"arcv test --progress",
         {"arcv", "test", "--progress", "I.BIN"},
         "testing I.BIN: done: 300.0 kB of 300.0 kB (100%)"},
    };
    Fixture f;
    for (const Case& c : cases) {
        std::vector<std::string> argv = c.args;
        if (argv.front() == "arcv") {
            // Run in P, so that the label shows the name as given.
            argv.front() = ARCV_PATH;
            std::string err;
            const kwtest::CommandOutcome run = kwtest::RunCommand(
                "cd '" + f.Path("P") + "' &&" + Quoted(argv) + " </dev/null 2>stderr.txt");
            err = kwtest::ReadHostFile(f.Path("P/stderr.txt"));
            EXPECT_EQ(run.exitCode, 0) << c.what << ": " << err;
            if (c.line == nullptr) {
                EXPECT_EQ(err, "") << c.what;
            } else {
                EXPECT_TRUE(err.starts_with(c.line)) << c.what << ": " << err;
                EXPECT_TRUE(err.ends_with("\n")) << c.what;
                EXPECT_EQ(err.find('\033'), std::string::npos) << c.what;
            }
            continue;
        }
        std::string err;
        const kwtest::CommandOutcome run = f.Piped(f.Briefcase(argv), &err);
        EXPECT_LE(run.exitCode, 1) << c.what << ": " << err;
        if (c.line == nullptr) {
            EXPECT_EQ(err, "") << c.what;
        } else {
            EXPECT_TRUE(err.starts_with(c.line)) << c.what << ": " << err;
            EXPECT_TRUE(err.ends_with("\n")) << c.what;
            EXPECT_EQ(err.find('\033'), std::string::npos) << c.what;
        }
    }
}

}  // namespace
