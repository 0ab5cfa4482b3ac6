// The bootstrap end to end: a copy of the built program on a medium in a
// scratch folder, real archives beside it, a shell-script installer that
// reports what it saw, and TMPDIR pointed at a folder of the test's own.
#include <signal.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "packer/archive_writer.h"
#include "test_medium.h"

namespace {

namespace fs = std::filesystem;
using setuprun_test::Exists;
using setuprun_test::ListDir;
using setuprun_test::ListTree;
using setuprun_test::ReadFile;
using setuprun_test::StoredArchive;
using setuprun_test::WriteFile;

// Writes what it was given and what lies beside it into $SETUPRUN_TEST_REPORT.
constexpr char kReportingInstaller[] =
    "#!/bin/sh\n"
    "here=$(dirname \"$0\")\n"
    "r=$SETUPRUN_TEST_REPORT\n"
    "printf '%s\\n' \"$#\" \"$@\" > \"$r/args\"\n"
    "ls -A \"$here\" > \"$r/beside\"\n"
    "cat \"$here/QRZ3D.DLL\" > \"$r/support\" 2>/dev/null\n"
    "echo \"$0\" > \"$r/self\"\n";

// Reports its process id, then outlives any reasonable wait.
constexpr char kLingeringInstaller[] =
    "#!/bin/sh\n"
    "r=$SETUPRUN_TEST_REPORT\n"
    "echo $$ > \"$r/pid.part\" && mv \"$r/pid.part\" \"$r/pid\"\n"
    "exec sleep 30\n";

constexpr char kSupportBytes[] = "support library image\n";

struct RunResult {
    int exitStatus = -2;
    std::string output;
    std::string errors;
};

class SetuprunTest : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const std::string& dir : {medium, tmp, report}) fs::create_directory(dir);
    }

    // Puts a copy of the built bootstrap on the medium under this name.
    std::string Install(const std::string& name) {
        std::string path = medium + "/" + name;
        fs::copy_file(SETUPRUN_BINARY, path, fs::copy_options::overwrite_existing);
        return path;
    }

    void PutArchives(std::string_view installer, bool withSupport = true) {
        WriteFile(medium + "/INSTALL.BIN", StoredArchive(installer));
        if (withSupport) WriteFile(medium + "/QRZ3D.BIN", StoredArchive(kSupportBytes));
    }

    std::vector<std::string> Environment() const {
        return setuprun_test::EnvironmentWith(
            {{"TMPDIR", tmp}, {"SETUPRUN_TEST_REPORT", report}, {"DISPLAY", ""}});
    }

    setuprun_test::Process Start(const std::string& program,
                                 const std::vector<std::string>& arguments = {}) {
        return setuprun_test::Process(program, arguments, Environment(), scratch / "stdout",
                                      scratch / "stderr");
    }

    RunResult Run(const std::string& program, const std::vector<std::string>& arguments = {}) {
        RunResult result;
        {
            setuprun_test::Process process = Start(program, arguments);
            EXPECT_TRUE(process.WaitFor(20000, result.exitStatus)) << "setuprun did not end";
        }
        result.output = ReadFile(scratch / "stdout");
        result.errors = ReadFile(scratch / "stderr");
        return result;
    }

    setuprun_test::ScratchDir scratch;
    const std::string medium = scratch / "medium";
    const std::string tmp = scratch / "tmp";
    const std::string report = scratch / "report";
};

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
    EXPECT_EQ(self.rfind(tmp + "/", 0), 0u) << self;
    const std::string beside = ReadFile(report + "/beside");
    EXPECT_EQ(beside,
              fs::path(self.substr(0, self.size() - 1)).filename().string() + "\nQRZ3D.DLL\n");
    EXPECT_EQ(ReadFile(report + "/support"), kSupportBytes);
    EXPECT_EQ(ListDir(tmp), std::vector<std::string>{});
    EXPECT_EQ(ListDir(medium), (std::vector<std::string>{"INSTALL.BIN", "QRZ3D.BIN", "SETUP.EXE"}));
}

TEST_F(SetuprunTest, ExtractsACompressedInstallerWrittenInManyChunks) {
    WriteFile(scratch / "installer", kReportingInstaller);
    packer::ArchiveWriterOptions options;
    options.compress = true;
    options.chunkSize = 32;
    packer::ArchiveWriteResult written =
        packer::WriteArchive(scratch / "installer", medium + "/INSTALL.BIN", options);
    ASSERT_TRUE(written.ok) << written.error;
    ASSERT_GT(written.chunks, 3u);

    RunResult run = Run(Install("SETUP"));
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(ReadFile(report + "/args"), "1\n/I:" + medium + "/SETUP.INF\n");
    EXPECT_EQ(ListDir(tmp), std::vector<std::string>{});
}

TEST_F(SetuprunTest, InfPathTakesTheBootstrapsNameUpToItsFirstDot) {
    PutArchives(kReportingInstaller);
    for (const char* name : {"START", "START.EXE", "START.V2.EXE"}) {
        SCOPED_TRACE(name);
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
    };
    const Case cases[] = {
        {"no archive", [] {}, access},
        {"a directory", [&] { fs::create_directory(archive); }, access},
        {"wrong magic",
         [&] {
             std::string bytes = StoredArchive(kReportingInstaller);
             bytes[0] = 'X';
             WriteFile(archive, bytes);
         },
         "Tolvane Setup: Unable to start installer.  DOS error #8192.\n"},
        {"wrong check value",
         [&] {
             std::string bytes = StoredArchive(kReportingInstaller);
             bytes[setuprun_test::CheckValueOffset()] ^= 0x01;
             WriteFile(archive, bytes);
         },
         "Tolvane Setup: Unable to start installer.  DOS error #8208.\n"},
    };
    const std::string setup = Install("SETUP.EXE");
    WriteFile(medium + "/QRZ3D.BIN", StoredArchive(kSupportBytes));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(archive);
        c.prepare();
        RunResult run = Run(setup);
        EXPECT_EQ(run.exitStatus, 0);
        EXPECT_EQ(run.errors, c.message);
        EXPECT_FALSE(Exists(report + "/args")) << "the installer was started";
        // Neither the partial installer nor a support library is left anywhere.
        EXPECT_EQ(ListTree(tmp), std::vector<std::string>{});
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

TEST_F(SetuprunTest, InstallerThatCannotStartIsRemovedQuietly) {
    PutArchives("neither an interpreter line nor machine code\n");
    RunResult run = Run(Install("SETUP.EXE"));
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(ListDir(tmp), std::vector<std::string>{});
}

TEST_F(SetuprunTest, QuitSignalDuringTheWaitKeepsBothFiles) {
    PutArchives(kLingeringInstaller);
    setuprun_test::Process setup = Start(Install("SETUP.EXE"));
    ASSERT_TRUE(setuprun_test::WaitForFile(report + "/pid", 20000));
    const pid_t installer = std::stoi(ReadFile(report + "/pid"));

    setup.Signal(SIGTERM);
    int exitStatus = -2;
    EXPECT_TRUE(setup.WaitFor(3000, exitStatus)) << "setuprun kept waiting";
    EXPECT_EQ(exitStatus, 0);

    EXPECT_EQ(kill(installer, 0), 0) << "the installer was not left running";
    kill(installer, SIGKILL);
    std::vector<std::string> left = ListTree(tmp);
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(fs::path(left[0]).filename().string().rfind("INS", 0), 0u) << left[0];
    EXPECT_EQ(fs::path(left[1]).filename(), "QRZ3D.DLL");
    EXPECT_EQ(ReadFile(tmp + "/" + left[1]), kSupportBytes);
}

TEST_F(SetuprunTest, NameplantedInTheSharedTempFolderIsNeverFollowed) {
    PutArchives(kReportingInstaller);
    WriteFile(scratch / "victim", "precious");
    fs::create_symlink(scratch / "victim", tmp + "/QRZ3D.DLL");

    RunResult run = Run(Install("SETUP.EXE"));
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(ReadFile(report + "/support"), kSupportBytes);
    EXPECT_EQ(ReadFile(scratch / "victim"), "precious");
    EXPECT_TRUE(fs::is_symlink(tmp + "/QRZ3D.DLL"));
    EXPECT_EQ(ListDir(tmp), std::vector<std::string>{"QRZ3D.DLL"});
}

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
