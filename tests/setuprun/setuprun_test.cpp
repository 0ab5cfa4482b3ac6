// The bootstrap end to end: a copy of the built program on a medium in a
// scratch folder, real archives beside it, a shell-script installer that
// reports what it saw, and TMPDIR pointed at a folder of the test's own.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "packer/archive_writer.h"
#include "setuprun_fixture.h"

namespace setuprun_test {
namespace {

// The reporting installer writes its argument count and then each argument, one per line, so "1"
// and then a single "/I:" path to the INF beside the bootstrap on the medium.
TEST_F(SetuprunTest, RunsTheInstallerWithItsInfPathAndCleansUp) {
    PutArchives(kReportingInstaller);
    const std::string setup = Install("SETUP.EXE");

    RunResult run = Run(setup);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(ReadFile(report + "/args"), "1\n/I:" + medium + "/SETUP.INF\n");

    // The installer ran from a private folder under TMPDIR with the support
    // library beside it, and nothing of either is left.
    const std::string self = ReadFile(report + "/self");
    // The installer's own path, as it reported it, must begin with TMPDIR followed by a separator.
    EXPECT_EQ(self.rfind(tmp + "/", 0), 0u) << self;
    const std::string beside = ReadFile(report + "/beside");
    // The self report ends in the newline echo added, which is stripped before the file name is
    // taken; the installer's folder then holds exactly its own file and the support library, in
    // that order.
    EXPECT_EQ(beside,
              fs::path(self.substr(0, self.size() - 1)).filename().string() + "\nQRZ3D.DLL\n");
    EXPECT_EQ(ReadFile(report + "/support"), kSupportBytes);
    EXPECT_EQ(ListDir(tmp), std::vector<std::string>{});
    // The medium is only read: it holds the two archives and the bootstrap copy, and nothing more.
    EXPECT_EQ(ListDir(medium), (std::vector<std::string>{"INSTALL.BIN", "QRZ3D.BIN", "SETUP.EXE"}));
}

// The installer is compressed and split into 32-byte chunks, so extraction has to join several
// compressed chunks.
TEST_F(SetuprunTest, ExtractsACompressedInstallerWrittenInManyChunks) {
    WriteFile(scratch / "installer", kReportingInstaller);
    packer::ArchiveWriterOptions options;
    options.compress = true;
    options.chunkSize = 32;
    packer::ArchiveWriteResult written =
        packer::WriteArchive(scratch / "installer", medium + "/INSTALL.BIN", options);
    ASSERT_TRUE(written.ok) << written.error;
    // Guards that the multi-chunk path is really exercised, because compression could shrink the
    // installer into fewer chunks than intended.
    ASSERT_GT(written.chunks, 3u);

    RunResult run = Run(Install("SETUP"));
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(ReadFile(report + "/args"), "1\n/I:" + medium + "/SETUP.INF\n");
    EXPECT_EQ(ListDir(tmp), std::vector<std::string>{});
}

// START, START.EXE and START.V2.EXE must all give START.INF, so the name is cut at its first dot,
// not its last.
TEST_F(SetuprunTest, InfPathTakesTheBootstrapsNameUpToItsFirstDot) {
    PutArchives(kReportingInstaller);
    for (const char* name : {"START", "START.EXE", "START.V2.EXE"}) {
        SCOPED_TRACE(name);
        // Removed before each run, so the check below cannot pass on the previous name's report.
        fs::remove(report + "/args");
        RunResult run = Run(Install(name));
        EXPECT_EQ(run.exitStatus, 0);
        EXPECT_EQ(ReadFile(report + "/args"), "1\n/I:" + medium + "/START.INF\n");
    }
}

TEST_F(SetuprunTest, FailedExtractionShowsOneMessageAndStartsNothing) {
    const std::string archive = medium + "/INSTALL.BIN";
    const std::string access = "Tolvane Setup: Unable to access file \"" + archive + "\".\n";
    struct Case {
        const char* what;
        std::function<void()> prepare;
        std::string message;
        std::string cause;
    };
    const Case cases[] = {
        {"no archive", [] {}, access, "file not found"},
        {"a directory", [&] { fs::create_directory(archive); }, access, "access denied"},
        {"wrong magic",
         [&] {
             std::string bytes = StoredArchive(kReportingInstaller);
             // Spoils the first byte of the archive's leading magic.
             bytes[0] = 'X';
             WriteFile(archive, bytes);
         },
         "Tolvane Setup: Unable to start installer.  DOS error #8192.\n", "archive header"},
        {"wrong check value",
         [&] {
             std::string bytes = StoredArchive(kReportingInstaller);
             // Flips the low bit of the stored check value, leaving the data intact, so only the
             // check itself can fail.
             bytes[setuprun_test::CheckValueOffset()] ^= 0x01;
             WriteFile(archive, bytes);
         },
         "Tolvane Setup: Unable to start installer.  DOS error #8208.\n",
         "check value does not match"},
        // A FIFO is refused without waiting for a writer that never comes.
        {"a FIFO", [&] { ASSERT_EQ(mkfifo(archive.c_str(), 0600), 0); },
         "Tolvane Setup: Unable to start installer.  DOS error #5.\n", "access denied"},
    };
    const std::string setup = Install("SETUP.EXE");
    WriteFile(medium + "/QRZ3D.BIN", StoredArchive(kSupportBytes));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // remove_all because the directory case leaves a folder behind, which remove on a
        // non-empty path would not clear for the next case.
        fs::remove_all(archive);
        c.prepare();
        RunResult run = Run(setup);
        EXPECT_EQ(run.exitStatus, 1);
        // The message box text, then a line that names the cause.
        EXPECT_EQ(run.errors.substr(0, run.errors.find('\n') + 1), c.message);
        EXPECT_NE(run.errors.find("\nsetuprun: " + archive + ": " + c.cause), std::string::npos)
            << run.errors;
        EXPECT_FALSE(Exists(report + "/args")) << "the installer was started";
        // Neither the partial installer nor a support library is left anywhere.
        EXPECT_EQ(ListTree(tmp), std::vector<std::string>{});
        // ListTree skips directories, so an empty private folder left in TMPDIR would pass the
        // line above; ListDir catches it.
        EXPECT_EQ(ListDir(tmp), std::vector<std::string>{});
    }
}

TEST_F(SetuprunTest, MissingSupportArchiveStillStartsTheInstaller) {
    PutArchives(kReportingInstaller, /*withSupport=*/false);
    RunResult run = Run(Install("SETUP.EXE"));
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(ReadFile(report + "/args"), "1\n/I:" + medium + "/SETUP.INF\n");
    EXPECT_EQ(ReadFile(report + "/beside").find("QRZ3D.DLL"), std::string::npos);
    EXPECT_EQ(ListDir(tmp), std::vector<std::string>{});
}

TEST_F(SetuprunTest, ExitCodeIsTheInstallersOwnOrOneWhenItCannotStart) {
    struct Case {
        const char* what;
        std::string installer;
        int exitStatus;
        std::string errors;  // expected at the start of standard error
    };
    const Case cases[] = {
        {"succeeds", "#!/bin/sh\nexit 0\n", 0, ""},
        {"fails", "#!/bin/sh\nexit 7\n", 7, ""},
        {"killed", "#!/bin/sh\nkill -KILL $$\n", 128 + SIGKILL, ""},
        {"no interpreter line", "neither an interpreter line nor machine code\n", 1,
         "Tolvane Setup: Unable to start installer.  DOS error #11.\nsetuprun: cannot start "},
    };
    const std::string setup = Install("SETUP.EXE");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PutArchives(c.installer);
        RunResult run = Run(setup);
        EXPECT_EQ(run.exitStatus, c.exitStatus);
        // This prefix check passes trivially when no error text is expected, so the next line
        // requires standard error to be empty in that case.
        EXPECT_EQ(run.errors.substr(0, c.errors.size()), c.errors) << run.errors;
        if (c.errors.empty()) {
            EXPECT_EQ(run.errors, "");
        }
        EXPECT_EQ(ListDir(tmp), std::vector<std::string>{});
    }
}

// A medium mounted noexec: the installer is extracted but may not run there.
TEST_F(SetuprunTest, InstallerThatMayNotRunShowsAccessDenied) {
    // Mounting a tmpfs needs root, so the test is skipped otherwise.
    if (geteuid() != 0) GTEST_SKIP() << "needs root to mount a noexec folder";
    ASSERT_EQ(system(("mount -t tmpfs -o size=1m,noexec tmpfs '" + tmp + "'").c_str()), 0);
    PutArchives(kReportingInstaller);
    RunResult run = Run(Install("SETUP.EXE"));
    // Listed while the noexec tmpfs is still mounted, because after umount the listing would show
    // the folder beneath instead.
    const std::vector<std::string> left = ListDir(tmp);
    system(("umount '" + tmp + "'").c_str());
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.errors.rfind("Tolvane Setup: Unable to start installer.  DOS error #5.\n", 0), 0u)
        << run.errors;
    EXPECT_FALSE(Exists(report + "/args"));
    EXPECT_EQ(left, std::vector<std::string>{});
}

TEST_F(SetuprunTest, QuitSignalDuringTheWaitKeepsBothFiles) {
    // This installer publishes its pid by renaming pid.part to pid, so once pid exists its
    // contents are complete.
    PutArchives(kLingeringInstaller);
    Process setup = Start(Install("SETUP.EXE"));
    ASSERT_TRUE(WaitForFile(report + "/pid", 20000));
    const pid_t installer = std::stoi(ReadFile(report + "/pid"));

    // SIGTERM goes to the bootstrap only, while it waits for the installer.
    setup.Signal(SIGTERM);
    int exitStatus = -2;
    // Well short of the installer's 30 s, with room for a loaded machine.
    EXPECT_TRUE(setup.WaitFor(15000, exitStatus)) << "setuprun kept waiting";
    EXPECT_EQ(exitStatus, 128 + SIGTERM);

    // kill with signal 0 only checks that the process still exists.
    EXPECT_EQ(kill(installer, 0), 0) << "the installer was not left running";
    // The installer is killed by hand, because the bootstrap deliberately left it running.
    kill(installer, SIGKILL);
    std::vector<std::string> left = ListTree(tmp);
    // Both files must survive, since the installer may still be using them. Paths are relative to
    // tmp and sorted, so the installer's INS file comes before QRZ3D.DLL in their shared private
    // folder.
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(fs::path(left[0]).filename().string().rfind("INS", 0), 0u) << left[0];
    EXPECT_EQ(fs::path(left[1]).filename(), "QRZ3D.DLL");
    EXPECT_EQ(ReadFile(tmp + "/" + left[1]), kSupportBytes);
}

TEST_F(SetuprunTest, NameplantedInTheSharedTempFolderIsNeverFollowed) {
    PutArchives(kReportingInstaller);
    WriteFile(scratch / "victim", "precious");
    // A symlink named like the support library is placed directly in the shared temp folder,
    // pointing at an unrelated file.
    fs::create_symlink(scratch / "victim", tmp + "/QRZ3D.DLL");

    RunResult run = Run(Install("SETUP.EXE"));
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(ReadFile(report + "/support"), kSupportBytes);
    // The link's target must be unchanged and the link itself still present, so the library was
    // written elsewhere without opening that name.
    EXPECT_EQ(ReadFile(scratch / "victim"), "precious");
    EXPECT_TRUE(fs::is_symlink(tmp + "/QRZ3D.DLL"));
    EXPECT_EQ(ListDir(tmp), std::vector<std::string>{"QRZ3D.DLL"});
}

// Each option must answer on standard output and exit 0, without extracting anything or starting
// the installer.
TEST_F(SetuprunTest, HelpAndVersionAnswerWithoutInstalling) {
    PutArchives(kReportingInstaller);
    const std::string setup = Install("SETUP.EXE");
    RunResult help = Run(setup, {"--help"});
    EXPECT_EQ(help.exitStatus, 0);
    EXPECT_NE(help.output.find("Usage: setuprun"), std::string::npos);
    RunResult version = Run(setup, {"--version"});
    EXPECT_EQ(version.exitStatus, 0);
    EXPECT_EQ(version.output.rfind("setuprun ", 0), 0u);
    EXPECT_FALSE(Exists(report + "/args"));
    EXPECT_EQ(ListDir(tmp), std::vector<std::string>{});
}

}  // namespace
}  // namespace setuprun_test
