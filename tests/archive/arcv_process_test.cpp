// arcv run as a real process: round trips over chunk and volume layouts, and
// the messages and exit codes of failures.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <filesystem>

#include <cstdlib>
#include <string>

#include "archive_bytes.h"
#include "temp_dir.h"

namespace archive_test {
namespace {

// What one run of arcv left behind: the exit status taken from WEXITSTATUS, and the full text the
// process wrote to stdout and stderr, read back from files after it ended.
struct ArcvRun {
    int exitCode;
    std::string out;
    std::string err;
};

class ArcvProcess : public ::testing::Test {
  protected:
    // Runs arcv with the arguments (already quoted) in the test's directory;
    // one that has not ended after a minute is stopped (exit code 124).
    ArcvRun Arcv(const std::string& args) {
        // Both streams go to files inside the test's own directory, so a test must not create its
        // own stdout.txt or stderr.txt there.
        const std::string out = dir.Path("stdout.txt"), err = dir.Path("stderr.txt");
        // The run starts in the test directory, so relative archive and output names land there,
        // and TMPDIR points there too, so temporary files stay inside it. With stdin from
        // /dev/null, a run that asks for input reads end of input instead of waiting. The text "'"
        // ARCV_PATH "' " joins adjacent literals, so ARCV_PATH must expand to a string literal.
        const std::string command = "cd '" + dir.Path("") + "' && TMPDIR='" + dir.Path("") +
                                    "' timeout 60 '" ARCV_PATH "' " + args + " >'" + out + "' 2>'" +
                                    err + "' </dev/null";
        // std::system returns a wait status, not the exit code. A run ended by a signal fails the
        // WIFEXITED check, and its WEXITSTATUS is then meaningless.
        const int status = std::system(command.c_str());
        EXPECT_TRUE(WIFEXITED(status)) << command;
        const Bytes o = ReadAll(out), e = ReadAll(err);
        return {WEXITSTATUS(status), std::string(o.begin(), o.end()),
                std::string(e.begin(), e.end())};
    }
    TempDir dir;
};

// Each layout packs the same 100000 bytes, then tests, lists and extracts the archive, so every
// chunk, volume and compression path must give back the exact bytes.
TEST_F(ArcvProcess, PackTestListExtractRoundTripsEveryLayout) {
    const Bytes data = SampleData(100000, 41);
    dir.Write("SETUP.EXE", data);
    const std::vector<std::string> layouts = {
        "",
        "--chunk-size 16384",
        "--volume-size 30000",
        "--chunk-size 7000 --volume-size 20000 --continue-kind 9 --volume-end-kind 2 "
        "--archive-end-kind 3",
        "--compress",
        "--compress --chunk-size 1000",
        "--compress --chunk-size 3k --volume-size 5k",
    };
    for (const std::string& layout : layouts) {
        SCOPED_TRACE(layout);
        ArcvRun r = Arcv("pack " + layout + " SETUP.EXE INSTALL.BIN");
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_NE(r.out.find("check value 0x"), std::string::npos);
        r = Arcv("test INSTALL.BIN");
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.err, "");  // no progress drawn when stderr is not a terminal
        r = Arcv("list INSTALL.BIN");
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_NE(r.out.find("SETUP.EXE"), std::string::npos);
        EXPECT_NE(r.out.find("ends the archive"), std::string::npos);
        r = Arcv("extract INSTALL.BIN OUT.EXE");
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(ReadAll(dir.Path("OUT.EXE")), data);
        // After a successful extract the OUT.EXE.partial name must be gone; other tests find that
        // name in the way.
        EXPECT_FALSE(Exists(dir.Path("OUT.EXE.partial")));
    }
}

TEST_F(ArcvProcess, FailuresNameTheResultCodeAndExitNonZero) {
    const Bytes data = SampleData(20000, 42);
    dir.Write("IN", data);
    ASSERT_EQ(Arcv("pack --volume-size 8000 IN A.BIN").exitCode, 0);
    // A.BIN.3 shows that 20000 bytes at an 8000-byte volume size gave at least three volumes,
    // which the B and D copies below depend on.
    ASSERT_TRUE(Exists(dir.Path("A.BIN.3")));

    // One byte changed in the second volume's data.
    Bytes second = ReadAll(dir.Path("A.BIN.2"));
    // Byte 100 of the second volume is flipped, and the case expects a check value mismatch rather
    // than a header rejection.
    second[100] ^= 0xFF;
    dir.Write("B.BIN", ReadAll(dir.Path("A.BIN")));
    dir.Write("B.BIN.2", second);
    dir.Write("B.BIN.3", ReadAll(dir.Path("A.BIN.3")));
    // Not an archive at all, and a missing last volume.
    dir.Write("C.BIN", {'A', 'R', 'C', 'X', 0, 1});
    // D.BIN copies only the first two volumes, so reading reaches for D.BIN.3 and gets file not
    // found, the same message as an archive that does not exist at all.
    dir.Write("D.BIN", ReadAll(dir.Path("A.BIN")));
    dir.Write("D.BIN.2", ReadAll(dir.Path("A.BIN.2")));

    struct Case {
        std::string archive;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"B.BIN", "result 8208: check value does not match"},
        {"C.BIN", "result 8192: archive header rejected"},
        {"D.BIN", "result 2: file not found"},
        {"NOPE.BIN", "result 2: file not found"},
    };
    const Bytes previous = {'k', 'e', 'e', 'p'};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.archive);
        ArcvRun r = Arcv("test " + c.archive);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // OUT is rewritten with the same four bytes before each extract, so each case shows on its
        // own that a failed extract leaves an existing output unchanged and leaves no OUT.partial.
        dir.Write("OUT", previous);
        r = Arcv("extract " + c.archive + " OUT");
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(ReadAll(dir.Path("OUT")), previous);  // a failure destroys nothing
        EXPECT_FALSE(Exists(dir.Path("OUT.partial")));
    }
}

TEST_F(ArcvProcess, UsageErrorsAndHelp) {
    dir.Write("IN", SampleData(100, 43));
    ASSERT_EQ(Arcv("pack IN A.BIN").exitCode, 0);
    struct Case {
        std::string args;
        int exitCode;
        std::string text;  // expected in stdout or stderr
    };
    // Exit code 0 is for help and 2 for a malformed command line: a missing argument or
    // subcommand, a value out of range, or an output naming the archive. Exit code 1 is for a
    // well-formed request that fails at run time. The text may be in either stream.
    const std::vector<Case> cases = {
        {"--help", 0, "pack"},
        {"pack --help", 0, "--volume-size"},
        {"extract --help", 0, "OUTPUT"},
        {"", 2, "subcommand"},
        {"pack IN", 2, "ARCHIVE"},
        {"pack MISSING A2.BIN", 2, "MISSING"},
        {"pack --volume-end-kind 5 IN A2.BIN", 2, "volume-end-kind"},
        {"pack --volume-size 50 IN A2.BIN", 1, "volume size must be at least"},
        {"extract A.BIN A.BIN", 2, "would overwrite the archive"},
        {"list IN", 1, "not an archive"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const ArcvRun r = Arcv(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        EXPECT_NE((r.out + r.err).find(c.text), std::string::npos) << r.out << r.err;
    }
    // None of the packs aimed at A2.BIN was allowed to create it, whatever its exit code.
    EXPECT_FALSE(Exists(dir.Path("A2.BIN")));
    EXPECT_EQ(Arcv("test A.BIN").exitCode, 0);  // the refused extract left the archive whole
}

TEST_F(ArcvProcess, ExtractNeverWritesThroughALinkAtThePartialFile) {
    dir.Write("IN", SampleData(5000, 44));
    ASSERT_EQ(Arcv("pack IN A.BIN").exitCode, 0);
    dir.Write("victim", {'k', 'e', 'e', 'p'});
    struct Case {
        const char* what;
        std::string target;  // where the planted link points
    };
    const Case cases[] = {
        {"dangling", dir.Path("elsewhere")},
        {"to a file", dir.Path("victim")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // remove returns false without throwing when nothing is there, so the first pass works;
        // the second pass clears the first pass's link.
        std::filesystem::remove(dir.Path("OUT.partial"));
        std::filesystem::create_symlink(c.target, dir.Path("OUT.partial"));
        const ArcvRun r = Arcv("extract A.BIN OUT");
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.err.find("OUT.partial is in the way"), std::string::npos) << r.err;
        // The planted link must survive, neither followed nor replaced. Its targets stay
        // untouched: the dangling link's target must still not exist, and the victim keeps its
        // four bytes.
        EXPECT_TRUE(std::filesystem::is_symlink(dir.Path("OUT.partial")));
        EXPECT_FALSE(Exists(dir.Path("OUT")));
        EXPECT_FALSE(Exists(dir.Path("elsewhere")));
        EXPECT_EQ(ReadAll(dir.Path("victim")), (Bytes{'k', 'e', 'e', 'p'}));
    }
}

TEST_F(ArcvProcess, ListEscapesControlCharactersInTheRecordedName) {
    HeaderFields header;
    header.name =
        "EVIL\x1b]0;owned\x07\r\nname\xc2\x9b"
        "2J caf\xc3\xa9";
    // The name mixes ESC, BEL, CR and LF with the bytes C2 9B and a plain UTF-8 é. The expected
    // line shows each of those control bytes, and both bytes of C2 9B, escaped as upper-case \xHH,
    // while the é bytes pass through raw.
    dir.Write("A.BIN", Concat({HeaderBytes(header), ChunkBytes({})}));
    const ArcvRun r = Arcv("list A.BIN");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(
        r.out.find("name        EVIL\\x1B]0;owned\\x07\\x0D\\x0Aname\\xC2\\x9B2J caf\xc3\xa9\n"),
        std::string::npos)
        << r.out;
    // Bytes from 0x80 up pass this loop, which is why the raw é is allowed; the escaping of C2 9B
    // is checked only by the find above.
    for (char c : r.out) {
        EXPECT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 0x20) << int(c);
    }
}

// Nothing waits for a writer that never comes.
TEST_F(ArcvProcess, FifosAreRefusedWithoutWaiting) {
    // Opening a FIFO for reading or writing blocks until the other end opens. The cases expect
    // arcv to answer with DOS error 5 instead, well inside the 60-second limit that Arcv enforces.
    ASSERT_EQ(mkfifo(dir.Path("FIFO").c_str(), 0600), 0);
    dir.Write("IN", SampleData(100, 45));
    ASSERT_EQ(Arcv("pack IN A.BIN").exitCode, 0);
    struct Case {
        std::string args;
        std::string message;
    };
    // The wording differs by subcommand: pack names the DOS error number, test gives the result
    // code, and list gives the error's text.
    const Case cases[] = {
        {"pack FIFO B.BIN", "cannot open FIFO (DOS error 5)"},
        {"pack IN FIFO", "cannot create FIFO (DOS error 5)"},
        {"test FIFO", "result 5: access denied"},
        {"list FIFO", "cannot open FIFO: access denied"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const ArcvRun r = Arcv(c.args);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    EXPECT_FALSE(Exists(dir.Path("B.BIN")));
}

// A 4 GiB input takes no disk space as a sparse file, and is refused before a
// byte is read.
TEST_F(ArcvProcess, PackRefusesAnInputTheSizeFieldCannotHold) {
    dir.Write("HUGE", {});
    // 1 << 32 bytes is one more than a 32-bit size field holds (4294967295). resize_file extends
    // the file with a hole, so no data is written.
    std::filesystem::resize_file(dir.Path("HUGE"), uint64_t{1} << 32);
    const ArcvRun r = Arcv("pack HUGE A.BIN");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("HUGE holds 4294967296 bytes; an archive records at most 4294967295 "
                         "bytes (4 GiB - 1)"),
              std::string::npos)
        << r.err;
    // The refusal comes before the output archive is created.
    EXPECT_FALSE(Exists(dir.Path("A.BIN")));
}

}  // namespace
}  // namespace archive_test
