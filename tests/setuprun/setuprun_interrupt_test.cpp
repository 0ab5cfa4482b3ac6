// Quit requests while the bootstrap extracts: whatever was extracted goes,
// with the private folder, and the exit code names the signal.
#include <signal.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "setuprun_fixture.h"

namespace setuprun_test {
namespace {

// The size of the file called name somewhere below folder, or -1.
int64_t SizeOfFileBelow(const std::string& folder, const std::string& prefix) {
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(folder, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        if (it->path().filename().string().rfind(prefix, 0) == 0) {
            const auto size = fs::file_size(it->path(), error);
            return error ? -1 : static_cast<int64_t>(size);
        }
    }
    return -1;
}

// Several hundred MB of zeros, stored, keep the extraction busy long enough to
// be interrupted at chosen moments; the archives are sparse on the medium.
TEST_F(SetuprunTest, AQuitDuringExtractionRemovesWhatWasExtracted) {
    constexpr uint32_t kLarge = 384u << 20;
    struct Moment {
        const char* what;
        bool largeInstaller;  // otherwise the support library is the large one
        const char* file;     // watched until it holds `at` bytes
        int64_t at;
        int signal;
    };
    const Moment moments[] = {
        {"installer, early", true, "INS", 1 << 20, SIGTERM},
        {"installer, midway", true, "INS", 96 << 20, SIGINT},
        {"installer, late", true, "INS", 192 << 20, SIGHUP},
        {"support library", false, "QRZ3D.DLL", 1 << 20, SIGTERM},
    };
    const std::string setup = Install("SETUP.EXE");
    for (const Moment& m : moments) {
        SCOPED_TRACE(m.what);
        if (m.largeInstaller) {
            WriteZeroArchive(medium + "/INSTALL.BIN", kLarge);
            WriteFile(medium + "/QRZ3D.BIN", StoredArchive(kSupportBytes));
        } else {
            WriteFile(medium + "/INSTALL.BIN", StoredArchive(kReportingInstaller));
            WriteZeroArchive(medium + "/QRZ3D.BIN", kLarge);
        }
        Process process = Start(setup);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (SizeOfFileBelow(tmp, m.file) < m.at && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        process.Signal(m.signal);
        int exitStatus = -2;
        ASSERT_TRUE(process.WaitFor(20000, exitStatus));
        EXPECT_EQ(exitStatus, 128 + m.signal) << ReadFile(scratch / "stderr");
        EXPECT_EQ(ListDir(tmp), std::vector<std::string>{}) << "something was left behind";
        EXPECT_FALSE(Exists(report + "/args")) << "the installer was started";
    }
    fs::remove(medium + "/INSTALL.BIN");
    fs::remove(medium + "/QRZ3D.BIN");
}

// A support archive that is a FIFO is refused at once; the installer runs.
TEST_F(SetuprunTest, ASupportArchiveThatIsAFifoDoesNotBlock) {
    WriteFile(medium + "/INSTALL.BIN", StoredArchive(kReportingInstaller));
    ASSERT_EQ(mkfifo((medium + "/QRZ3D.BIN").c_str(), 0600), 0);
    RunResult run = Run(Install("SETUP.EXE"));
    EXPECT_EQ(run.exitStatus, 0) << run.errors;
    EXPECT_EQ(ReadFile(report + "/args"), "1\n/I:" + medium + "/SETUP.INF\n");
    EXPECT_EQ(ListDir(tmp), std::vector<std::string>{});
}

}  // namespace
}  // namespace setuprun_test
