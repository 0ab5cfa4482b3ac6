// sync -i through the real program on a pseudo-terminal, as a person at a
// terminal drives it: each answer settles the conflict as it says, on real
// trees, and without a terminal -i refuses before it touches anything.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/host_files.h"
#include "support/run_command.h"

// The test's own environment is copied into the child's and merged with each case's changes.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using kwtest::ReadHostFile;

// Base modification time of every office file and copy at setup. Conflict edits are dated 100 and
// 200 seconds later, so both sides differ from the last sync and the office edit is the newer one.
constexpr std::time_t kMade = 1700000000;
// The text that ends each question; counting its occurrences tells how many answers are owed.
constexpr const char* kPrompt = "[q]uit asking? ";

// The search restarts one character past each hit, so overlapping occurrences are counted too.
std::string::size_type Count(const std::string& text, const std::string& what) {
    std::string::size_type count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++count;
    }
    return count;
}

struct TerminalRun {
    // Stays -1 when the child did not exit normally, for example when it was killed at the
    // deadline or setup failed.
    int exitCode = -1;
    std::string output;  // standard output and error, as the terminal showed them
    size_t prompts = 0;
    bool timedOut = false;
};

// Runs argv on a new pseudo-terminal, the controlling terminal of a new
// session and its standard streams (standard input an empty pipe when
// pipedInput), answering each prompt with the next answer; prompts beyond
// the answers get the end of input (Ctrl-D).
TerminalRun RunOnTerminal(const std::vector<std::string>& argv,
                          const std::vector<std::string>& answers,
                          const std::vector<std::string>& environment = {},
                          bool pipedInput = false) {
    TerminalRun run;
    // O_NOCTTY keeps the test process from taking the new terminal as its own controlling
    // terminal. grantpt and unlockpt must succeed before the slave side can be opened.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
        ADD_FAILURE() << "no pseudo-terminal";
        return run;
    }
    // Copied before the fork so the child needs only open() to reach the slave side.
    const std::string slaveName = ::ptsname(master);
    int input[2] = {-1, -1};
    if (pipedInput && ::pipe(input) != 0) {
        ADD_FAILURE() << "no pipe";
        return run;
    }
    // Built before the fork: the child only calls what is safe there.
    std::vector<char*> args;
    // The pointers borrow the strings in argv and envText, which outlive the child's execve.
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    // The given entries come first, then every inherited entry whose name, the text up to and
    // including "=", is not given; e.g. {"PATH=/nonexistent"} drops the inherited PATH.
    std::vector<std::string> envText(environment);
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        bool replaced = false;
        for (const std::string& mine : environment) {
            replaced |= entry.substr(0, entry.find('=') + 1) == mine.substr(0, mine.find('=') + 1);
        }
        if (!replaced) envText.push_back(entry);
    }
    std::vector<char*> env;
    for (const std::string& entry : envText) env.push_back(const_cast<char*>(entry.c_str()));
    env.push_back(nullptr);

    const pid_t pid = ::fork();
    // setsid gives the child a new session with no terminal, and opening the slave then makes it
    // the controlling one. Exit code 126 means the slave could not be opened and 127 means execve
    // failed; execve does no PATH search, so args[0] must be a full path.
    if (pid == 0) {
        ::setsid();
        const int slave = ::open(slaveName.c_str(), O_RDWR);
        if (slave < 0) ::_exit(126);
        ::dup2(pipedInput ? input[0] : slave, 0);
        ::dup2(slave, 1);
        ::dup2(slave, 2);
        ::execve(args[0], args.data(), env.data());
        ::_exit(127);
    }
    // The child holds its own copies of the pipe ends; the parent needs neither.
    if (pipedInput) {
        ::close(input[0]);
        ::close(input[1]);
    }
    // A hung program is killed after 60 seconds. The loop then breaks and waitpid reaps the child,
    // leaving exitCode at -1.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    size_t answered = 0;
    for (;;) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            run.timedOut = true;
            break;
        }
        pollfd ready{master, POLLIN, 0};
        // The 200 ms wait keeps the deadline checked even while the program writes nothing.
        if (::poll(&ready, 1, 200) <= 0) continue;
        char buffer[4096];
        const ssize_t got = ::read(master, buffer, sizeof buffer);
        // Once the child and everything it started have closed the slave, read on the master fails
        // and the loop ends.
        if (got <= 0) break;  // EIO: every end of the terminal is closed
        for (ssize_t i = 0; i < got; ++i) {
            // The terminal turns each "\n" into "\r\n"; dropping "\r" lets the expected texts use
            // plain newlines. Typed answers are echoed and appear in the output too.
            if (buffer[i] != '\r') run.output.push_back(buffer[i]);
        }
        // Prompts are recounted over all output so far, so a prompt split across two reads is
        // answered once it is complete. Each prompt gets the next answer in order, and every
        // prompt past the last answer gets Ctrl-D, which ends a read at the terminal.
        run.prompts = Count(run.output, kPrompt);
        for (; answered < run.prompts; ++answered) {
            const std::string answer = answered < answers.size() ? answers[answered] : "\x04";
            EXPECT_EQ(::write(master, answer.data(), answer.size()),
                      static_cast<ssize_t>(answer.size()));
        }
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(master);
    // Only a normal exit yields an exit code; a death by signal leaves -1.
    if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    return run;
}

// The briefcase A:\BC on drive A, office files on drive C, in a fresh
// temporary folder; C:\W\S\A.TXT .. D.TXT taken out with add-tree.
class Fixture {
  public:
    Fixture() {
        // Four office files share the date kMade, and add-tree takes all of C:\W into A:\BC. A
        // failing add-tree is recorded but does not stop the test.
        base_ = kwtest::MakeHostTempDir("kwdll-sync-i");
        fs::create_directories(base_ + "/C");
        fs::create_directories(base_ + "/A");
        for (const char* name : {"A.TXT", "B.TXT", "C.TXT", "D.TXT"}) {
            Write(Office(std::string("W/S/") + name), std::string("first ") + name + "\n", kMade);
        }
        const kwtest::CommandOutcome out = Run("add-tree 'A:\\BC' 'C:\\W' '*.*'");
        EXPECT_EQ(out.exitCode, 0) << out.output;
    }
    ~Fixture() { kwtest::RemoveHostTree(base_); }
    Fixture(const Fixture&) = delete;
    Fixture& operator=(const Fixture&) = delete;

    std::string Office(const std::string& relative) const { return base_ + "/C/" + relative; }
    // Copies of drive C's files sit under the briefcase's folder named C, mirroring the office
    // path: C:\W\S\A.TXT becomes A/BC/C/W/S/A.TXT.
    std::string Copy(const std::string& relative) const { return base_ + "/A/BC/C/" + relative; }

    static void Write(const std::string& path, const std::string& bytes, std::time_t when) {
        kwtest::WriteHostFile(path, bytes);
        // The date is set after the bytes are written, because writing itself would stamp the
        // current time.
        kwtest::SetHostMtime(path, when);
    }

    // An edit on each side of C:\W\S\NAME since the last sync.
    void Conflict(const std::string& name) const {
        // "briefcase edit\n" is 15 bytes and "office edit\n" is 12, the sizes the prompt is
        // expected to show.
        Write(Copy("W/S/" + name), "briefcase edit\n", kMade + 100);
        Write(Office("W/S/" + name), "office edit\n", kMade + 200);
    }

    kwtest::CommandOutcome Run(const std::string& args) const {
        // Drives are mapped through the helper's options, so Run commands pass only the
        // subcommand.
        return kwtest::RunBriefcase(args, {.drives = {"C=" + base_ + "/C", "A=" + base_ + "/A"}});
    }

    std::vector<std::string> Sync(const std::vector<std::string>& flags) const {
        // The root comes last, after -i and any case flags.
        std::vector<std::string> argv = {BRIEFCASE_PATH, "--drive",           "C=" + base_ + "/C",
                                         "--drive",      "A=" + base_ + "/A", "sync"};
        argv.insert(argv.end(), flags.begin(), flags.end());
        argv.push_back("A:\\BC");
        return argv;
    }

    // Every file below the temporary folder, the sync record included, with
    // its bytes and date.
    std::map<std::string, std::string> Files() const {
        // Each regular file maps to its bytes plus "@" and its date, so comparing two snapshots
        // catches a changed byte, a changed date, or a file that appeared or vanished.
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(base_)) {
            if (!entry.is_regular_file()) continue;
            files[entry.path().string()] =
                ReadHostFile(entry.path().string()) + "@" +
                std::to_string(kwtest::GetHostMtime(entry.path().string()));
        }
        return files;
    }

  private:
    std::string base_;
};

// The name keeping both gives the briefcase edit of NAME.TXT: its date is the copy's.
std::string BesideName(const std::string& stem, std::time_t copyDate) {
    // The name uses the local date of the copy's modification time, e.g. stem "C" gives "C
    // (briefcase YYYY-MM-DD).TXT".
    std::tm local{};
    ::localtime_r(&copyDate, &local);
    char day[16];
    std::strftime(day, sizeof day, "%Y-%m-%d", &local);
    return stem + " (briefcase " + day + ").TXT";
}

// A prefix of the summary with every count zero; it stops before the remaining fields, which are
// not checked.
constexpr const char* kNothingLeft =
    "sync: 0 refreshed, 0 returned, 0 added, 0 created, 0 deleted, 0 conflicts, ";

struct Case {
    const char* name;
    std::function<void(Fixture&)> edit;
    std::vector<std::string> flags;  // besides -i
    std::vector<std::string> answers;
    std::vector<std::string> environment;
    // Number of prompts the program must show, counted by RunOnTerminal.
    size_t prompts;
    int exitCode;
    std::vector<std::string> shown;  // in the output, in this order
    std::function<void(const Fixture&)> check;
    // When false, the plain sync afterwards must still find the conflict and exit 1.
    bool settled;  // a plain sync afterwards has nothing left to do
};

TEST(BriefcaseSyncInteractive, EachAnswerSettlesAsItSays) {
    const auto conflictC = [](Fixture& f) { f.Conflict("C.TXT"); };
    const auto conflictCD = [](Fixture& f) {
        f.Conflict("C.TXT");
        f.Conflict("D.TXT");
    };
    const auto sidesAsEdited = [](const Fixture& f) {
        EXPECT_EQ(ReadHostFile(f.Office("W/S/C.TXT")), "office edit\n");
        EXPECT_EQ(ReadHostFile(f.Copy("W/S/C.TXT")), "briefcase edit\n");
    };
    const auto bothHold = [](const char* bytes) {
        return [bytes](const Fixture& f) {
            EXPECT_EQ(ReadHostFile(f.Office("W/S/C.TXT")), bytes);
            EXPECT_EQ(ReadHostFile(f.Copy("W/S/C.TXT")), bytes);
        };
    };
    // Only the start of the office side's line with its date; the day's last digit is left open.
    const std::string sides = "office     2023-11-1";
    const std::vector<Case> cases = {
        {"o keeps the office edit",
         conflictC,
         {},
         {"o\n"},
         {},
         1,
         0,
         {"conflict 1 of 1: C:\\W\\S\\C.TXT", sides, ", 12 bytes", ", 15 bytes", "refresh   "},
         bothHold("office edit\n"),
         true},
        {"b keeps the briefcase edit",
         conflictC,
         {},
         {"B\n"},
         {},
         1,
         0,
         {"return    "},
         bothHold("briefcase edit\n"),
         true},
        {"k keeps both, beside on both sides",
         conflictC,
         {},
         {"k\n"},
         {},
         1,
         0,
         {"keep both "},
         [](const Fixture& f) {
             // The office edit keeps the name on both sides, and the briefcase edit is saved on
             // both sides under a name built from the copy's date.
             const std::string beside = "W/S/" + BesideName("C", kMade + 100);
             EXPECT_EQ(ReadHostFile(f.Office("W/S/C.TXT")), "office edit\n");
             EXPECT_EQ(ReadHostFile(f.Copy("W/S/C.TXT")), "office edit\n");
             EXPECT_EQ(ReadHostFile(f.Office(beside)), "briefcase edit\n");
             EXPECT_EQ(ReadHostFile(f.Copy(beside)), "briefcase edit\n");
         },
         true},
        {"s leaves it a conflict",
         conflictC,
         {},
         {"s\n"},
         {},
         1,
         1,
         {"conflict  C:\\W\\S\\C.TXT"},
         sidesAsEdited,
         false},
        {"an unknown answer explains the letters and asks again",
         conflictC,
         {},
         {"y\n", "o\n"},
         {},
         2,
         0,
         {"  k  keep both", kPrompt, "refresh   "},
         bothHold("office edit\n"),
         true},
        {"q skips this and the rest",
         conflictCD,
         {},
         {"q\n"},
         {},
         1,
         1,
         {"conflict 1 of 2", "conflict  C:\\W\\S\\C.TXT", "conflict  C:\\W\\S\\D.TXT"},
         [&](const Fixture& f) {
             // q leaves both C.TXT and D.TXT as edited on each side.
             sidesAsEdited(f);
             EXPECT_EQ(ReadHostFile(f.Office("W/S/D.TXT")), "office edit\n");
             EXPECT_EQ(ReadHostFile(f.Copy("W/S/D.TXT")), "briefcase edit\n");
         },
         false},
        {"the end of input skips the rest",
         conflictCD,
         {},
         {"\x04"},
         {},
         1,
         1,
         {"conflict  C:\\W\\S\\C.TXT", "conflict  C:\\W\\S\\D.TXT"},
         sidesAsEdited,
         false},
        {"d shows both sides with a diff, then o",
         conflictC,
         {},
         {"d\n", "o\n"},
         {},
         2,
         0,
         {"conflict 1 of 1", "conflict 1 of 1", sides,
          "@@ -1 +1 @@\n-office edit\n+briefcase edit\n", kPrompt, "refresh   "},
         bothHold("office edit\n"),
         true},
        {"d on a file that is not text shows no diff",
         [](Fixture& f) {
             // The length 10 keeps the NUL byte and the text after it, so the copy is not text.
             Fixture::Write(f.Copy("W/S/C.TXT"), std::string("brief\0case", 10), kMade + 100);
             Fixture::Write(f.Office("W/S/C.TXT"), "office edit\n", kMade + 200);
         },
         {},
         {"d\n", "s\n"},
         {},
         2,
         1,
         {"no diff: the briefcase copy is not text"},
         [](const Fixture&) {},
         false},
        {"d without a diff program says so",
         conflictC,
         {},
         {"d\n", "s\n"},
         {"PATH=/nonexistent"},
         2,
         1,
         {"no diff: the diff program is missing"},
         sidesAsEdited,
         false},
        {"an edit against an office deletion: e keeps the edit",
         [](Fixture& f) {
             // Deleted at the office and edited in the briefcase, the file gets a different
             // question offering e and x.
             fs::remove(f.Office("W/S/C.TXT"));
             Fixture::Write(f.Copy("W/S/C.TXT"), "briefcase edit\n", kMade + 100);
         },
         {},
         {"e\n"},
         {},
         1,
         0,
         {"office     deleted\n", "[e] keep the edit, [x] carry the deletion"},
         bothHold("briefcase edit\n"),
         true},
        {"an edit against an office deletion: x carries the deletion",
         [](Fixture& f) {
             fs::remove(f.Office("W/S/C.TXT"));
             Fixture::Write(f.Copy("W/S/C.TXT"), "briefcase edit\n", kMade + 100);
         },
         {},
         {"x\n"},
         {},
         1,
         0,
         {"delete    C:\\W\\S\\C.TXT"},
         [](const Fixture& f) {
             EXPECT_FALSE(kwtest::HostExists(f.Office("W/S/C.TXT")));
             EXPECT_FALSE(kwtest::HostExists(f.Copy("W/S/C.TXT")));
         },
         true},
        {"an office edit against a briefcase deletion: e makes the copy again",
         [](Fixture& f) {
             // The copy is gone and the office file changed; e makes the copy again, and no output
             // text is checked.
             fs::remove(f.Copy("W/S/C.TXT"));
             Fixture::Write(f.Office("W/S/C.TXT"), "office edit\n", kMade + 200);
         },
         {},
         {"e\n"},
         {},
         1,
         0,
         {},
         bothHold("office edit\n"),
         true},
        {"with --dry-run it asks and writes nothing",
         conflictC,
         {"-n"},
         {"o\n"},
         {},
         1,
         0,
         {"refresh   ", "(dry run: nothing was changed)"},
         sidesAsEdited,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new fixture for each case, so no case sees another's files or sync state.
        Fixture f;
        c.edit(f);
        // The snapshot is taken after the case's edits, so the dry-run check compares against the
        // edited trees.
        const auto before = f.Files();
        std::vector<std::string> flags = {"-i"};
        flags.insert(flags.end(), c.flags.begin(), c.flags.end());
        const TerminalRun run = RunOnTerminal(f.Sync(flags), c.answers, c.environment);
        EXPECT_FALSE(run.timedOut) << run.output;
        EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
        EXPECT_EQ(run.prompts, c.prompts) << run.output;
        // Each text is searched for after the end of the previous match, so order is enforced; the
        // first one missing is reported and the rest are skipped.
        size_t at = 0;
        for (const std::string& text : c.shown) {
            const size_t found = run.output.find(text, at);
            if (found == std::string::npos) {
                ADD_FAILURE() << "not shown: " << text << "\n" << run.output;
                break;
            }
            at = found + text.size();
        }
        c.check(f);
        // Only the dry-run case demands that no file changed.
        if (c.flags == std::vector<std::string>{"-n"}) {
            EXPECT_EQ(f.Files(), before);
        }

        // A plain sync afterwards shows whether the answers really settled the conflict: zero
        // counts and exit 0 when settled, exit 1 while a conflict remains.
        const kwtest::CommandOutcome again = f.Run("sync 'A:\\BC'");
        if (c.settled) {
            EXPECT_EQ(again.exitCode, 0) << again.output;
            EXPECT_NE(again.output.find(kNothingLeft), std::string::npos) << again.output;
        } else {
            EXPECT_EQ(again.exitCode, 1) << again.output;
        }
    }
}

// Without a person at a terminal -i refuses before it reads or writes
// anything, and it cannot be combined with a --prefer that settles for it.
TEST(BriefcaseSyncInteractive, RefusedWithoutATerminal) {
    Fixture f;
    f.Conflict("C.TXT");
    const auto before = f.Files();

    // Standard input is a pipe while output still goes to the terminal; that is enough to refuse
    // with exit 2 and this exact line, and nothing changes.
    const TerminalRun piped = RunOnTerminal(f.Sync({"-i"}), {}, {}, /*pipedInput=*/true);
    EXPECT_EQ(piped.exitCode, 2);
    EXPECT_EQ(piped.output,
              "briefcase: sync: -i needs a terminal; use --prefer office|briefcase in scripts\n");
    EXPECT_EQ(f.Files(), before);

    // Through the shell with /dev/null as input and no terminal anywhere, the refusal is the same.
    const kwtest::CommandOutcome noTerminal = f.Run("sync -i 'A:\\BC' </dev/null");
    EXPECT_EQ(noTerminal.exitCode, 2) << noTerminal.output;
    EXPECT_NE(noTerminal.output.find("-i needs a terminal"), std::string::npos);

    // -i together with --prefer is refused before any question is asked, so the supplied answer is
    // never used.
    const TerminalRun both = RunOnTerminal(f.Sync({"-i", "--prefer", "office"}), {"o\n"});
    EXPECT_EQ(both.exitCode, 2) << both.output;
    EXPECT_EQ(both.prompts, 0u) << both.output;
    EXPECT_EQ(f.Files(), before);
}

}  // namespace
