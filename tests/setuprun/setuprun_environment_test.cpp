// What the bootstrap says when its surroundings fail it: no usable TMPDIR, a
// disk that fills up during the extraction.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "packer/archive_writer.h"
#include "setuprun_fixture.h"

namespace setuprun_test {
namespace {

// A missing TMPDIR gives DOS error 2 and a regular file gives 3. The message names the folder and
// the cause, and no args report means the installer never started.
TEST_F(SetuprunTest, AnUnusableTmpdirIsNamedWithItsCause) {
    PutArchives(kReportingInstaller);
    WriteFile(scratch / "plain", "a file, not a folder");
    struct Case {
        std::string tmpdir;
        int dosError;
        std::string cause;
    };
    const Case cases[] = {
        {scratch / "missing", 2, "file not found"},
        {scratch / "plain", 3, "path not found"},
    };
    // Installed once; each case changes only TMPDIR in env.
    const std::string setup = Install("SETUP.EXE");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tmpdir);
        env["TMPDIR"] = c.tmpdir;
        RunResult run = Run(setup);
        EXPECT_EQ(run.exitStatus, 1);
        EXPECT_EQ(run.errors, "Tolvane Setup: Unable to start installer.  DOS error #" +
                                  std::to_string(c.dosError) +
                                  ".\nsetuprun: cannot make a private folder in " + c.tmpdir +
                                  " (set TMPDIR to a writable folder): " + c.cause + "\n");
        // kReportingInstaller would leave args under report if it had run.
        EXPECT_FALSE(Exists(report + "/args"));
    }
}

// A folder nobody may write to; root may write anywhere but on a read-only mount.
TEST_F(SetuprunTest, AReadOnlyTmpdirIsNamedWithItsCause) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to mount a read-only folder";
    // The read-only tmpfs is mounted over tmp, the folder the run uses, so even root cannot make
    // its private folder there.
    ASSERT_EQ(std::system(("mount -t tmpfs -o ro,size=1m tmpfs '" + tmp + "'").c_str()), 0);
    PutArchives(kReportingInstaller);
    RunResult run = Run(Install("SETUP.EXE"));
    // Unmounted straight after the run, before any check.
    std::system(("umount '" + tmp + "'").c_str());
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.errors,
              "Tolvane Setup: Unable to start installer.  DOS error #19.\n"
              "setuprun: cannot make a private folder in " +
                  tmp + " (set TMPDIR to a writable folder): write-protected\n");
    EXPECT_FALSE(Exists(report + "/args"));
}

// A 1 MiB folder and an installer of 4 MiB, stored or compressed.
TEST_F(SetuprunTest, AFullDiskIsNamedAndLeavesNothing) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to mount a small tmpfs";
    ASSERT_EQ(std::system(("mount -t tmpfs -o size=1m tmpfs '" + tmp + "'").c_str()), 0);
    // Unmounts on every way out of the test, including an ASSERT failing below.
    struct Unmount {
        std::string path;
        ~Unmount() { std::system(("umount '" + path + "'").c_str()); }
    } unmount{tmp};

    std::string installer = std::string(kReportingInstaller) + "#";
    // Grows the installer past 4u << 20 = 4,194,304 bytes; the product wraps modulo 2^32 as a
    // uint32_t.
    for (uint32_t i = 0; installer.size() < (4u << 20); ++i) {
        installer += std::to_string(i * 2654435761u);  // compresses, but not into 1 MiB
    }
    installer += "\n";
    WriteFile(scratch / "installer", installer);
    WriteFile(medium + "/QRZ3D.BIN", StoredArchive(kSupportBytes));
    const std::string setup = Install("SETUP.EXE");
    // Both archive forms exceed 1 MiB (checked below), so extraction fills the tmpfs either way.
    for (bool compress : {false, true}) {
        SCOPED_TRACE(compress ? "compressed" : "stored");
        packer::ArchiveWriterOptions options;
        options.compress = compress;
        const packer::ArchiveWriteResult written =
            packer::WriteArchive(scratch / "installer", medium + "/INSTALL.BIN", options);
        ASSERT_TRUE(written.ok) << written.error;
        ASSERT_GT(written.archiveBytes, 1u << 20);
        RunResult run = Run(setup);
        EXPECT_EQ(run.exitStatus, 1);
        // rfind at position 0 is a starts-with test; the folder name after "setuprun-" differs
        // from run to run.
        EXPECT_EQ(run.errors.rfind("Tolvane Setup: Unable to start installer.  DOS error #39.\n"
                                   "setuprun: cannot write the installer into " +
                                       tmp + "/setuprun-",
                                   0),
                  0u)
            << run.errors;
        EXPECT_NE(run.errors.find(": disk full\n"), std::string::npos) << run.errors;
        // An empty tmp shows the partly written folder was removed after the failure.
        EXPECT_EQ(ListDir(tmp), std::vector<std::string>{});
    }
}

}  // namespace
}  // namespace setuprun_test
