// The bootstrap run end to end: a copy of the built program on a medium in a
// scratch folder, real archives beside it, a shell-script installer that
// reports what it saw, and TMPDIR pointed at a folder of the test's own.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "test_medium.h"

namespace setuprun_test {

namespace fs = std::filesystem;

// Writes what it was given and what lies beside it into $SETUPRUN_TEST_REPORT.
inline constexpr char kReportingInstaller[] =
    "#!/bin/sh\n"
    "here=$(dirname \"$0\")\n"
    "r=$SETUPRUN_TEST_REPORT\n"
    "printf '%s\\n' \"$#\" \"$@\" > \"$r/args\"\n"
    "ls -A \"$here\" > \"$r/beside\"\n"
    "cat \"$here/QRZ3D.DLL\" > \"$r/support\" 2>/dev/null\n"
    "echo \"$0\" > \"$r/self\"\n";

// Reports its process id, then outlives any reasonable wait.
inline constexpr char kLingeringInstaller[] =
    "#!/bin/sh\n"
    "r=$SETUPRUN_TEST_REPORT\n"
    "echo $$ > \"$r/pid.part\" && mv \"$r/pid.part\" \"$r/pid\"\n"
    "exec sleep 30\n";

inline constexpr char kSupportBytes[] = "support library image\n";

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

    std::vector<std::string> Environment() const { return EnvironmentWith(env); }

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

    ScratchDir scratch;
    const std::string medium = scratch / "medium";
    const std::string tmp = scratch / "tmp";
    const std::string report = scratch / "report";
    // Variables set (or, with an empty value, removed) for the bootstrap.
    std::map<std::string, std::string> env = {
        {"TMPDIR", tmp}, {"SETUPRUN_TEST_REPORT", report}, {"DISPLAY", ""}};
};

}  // namespace setuprun_test
