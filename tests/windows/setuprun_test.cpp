// SETUPRUN.exe end to end on Windows: a medium in a folder whose path holds a
// space, archives made by our own writer, and a small installer that records
// how it was started (fake_installer.cpp).
#include <gtest/gtest.h>
#include <windows.h>

#include <cctype>
#include <string>

#include "packer/archive_writer.h"
#include "support/host_files.h"

namespace {

struct Finished {
    DWORD exitCode = 0;
    std::string errorText;  // what SETUPRUN wrote to its standard error
};

// Starts program with its standard error on a pipe and waits for it. What it
// wrote is read once it has ended (a pipe, not a file: processes the system
// starts for a window may keep an inherited handle open).
Finished RunProgram(const std::string& program) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE error = nullptr;
    if (!::CreatePipe(&readEnd, &error, &inherit, 1 << 16)) {
        ADD_FAILURE() << "cannot make a pipe";
        return {};
    }
    ::SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdError = error;
    PROCESS_INFORMATION started{};
    std::string commandLine = "\"" + program + "\"";
    Finished run;
    if (!::CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                          nullptr, &startup, &started)) {
        ADD_FAILURE() << "cannot start " << program << ": " << ::GetLastError();
        ::CloseHandle(error);
        ::CloseHandle(readEnd);
        return run;
    }
    ::CloseHandle(error);
    EXPECT_EQ(::WaitForSingleObject(started.hProcess, 120000), WAIT_OBJECT_0);
    ::GetExitCodeProcess(started.hProcess, &run.exitCode);
    ::CloseHandle(started.hThread);
    ::CloseHandle(started.hProcess);
    DWORD waiting = 0;
    char buffer[4096];
    while (::PeekNamedPipe(readEnd, nullptr, 0, nullptr, &waiting, nullptr) && waiting > 0) {
        DWORD got = 0;
        if (!::ReadFile(readEnd, buffer, sizeof buffer, &got, nullptr) || got == 0) break;
        run.errorText.append(buffer, got);
    }
    ::CloseHandle(readEnd);
    return run;
}

class Setup : public testing::Test {
  protected:
    void SetUp() override {
        dir_ = kwtest::MakeHostTempDir("kwsetup");
        medium_ = dir_ + "\\Setup disk";
        temp_ = dir_ + "\\temp";
        kwtest::MakeHostDirs(medium_);
        kwtest::MakeHostDirs(temp_);
        setup_ = medium_ + "\\START.V2.EXE";
        ASSERT_TRUE(::CopyFileA(SETUPRUN_PATH, setup_.c_str(), FALSE));
        record_ = dir_ + "\\record.txt";
        ::SetEnvironmentVariableA("KW_INSTALLER_RECORD", record_.c_str());
        ::SetEnvironmentVariableA("KW_INSTALLER_EXIT", "7");
        // The bootstrap's private folder goes into this test's own folder.
        ::SetEnvironmentVariableA("TMP", temp_.c_str());
        ::SetEnvironmentVariableA("TEMP", temp_.c_str());
    }
    void TearDown() override { kwtest::RemoveHostTree(dir_); }

    void Pack(const std::string& input, const char* archiveName, bool compress) {
        packer::ArchiveWriterOptions options;
        options.compress = compress;
        const packer::ArchiveWriteResult written =
            packer::WriteArchive(input, medium_ + "\\" + archiveName, options);
        ASSERT_TRUE(written.ok) << written.error;
    }

    // Nothing left in the temporary folder.
    bool TempFolderEmpty() const {
        WIN32_FIND_DATAA found;
        const HANDLE search = ::FindFirstFileA((temp_ + "\\*").c_str(), &found);
        if (search == INVALID_HANDLE_VALUE) return true;
        int entries = 0;
        do {
            const std::string name = found.cFileName;
            if (name != "." && name != "..") ++entries;
        } while (::FindNextFileA(search, &found));
        ::FindClose(search);
        return entries == 0;
    }

    std::string dir_, medium_, temp_, setup_, record_;
};

TEST_F(Setup, StartsTheInstallerWithItsInfPathWholeAndCleansUp) {
    Pack(FAKE_INSTALLER_PATH, "INSTALL.BIN", true);
    kwtest::WriteHostFile(dir_ + "\\support.dll", "support library bytes");
    Pack(dir_ + "\\support.dll", "QRZ3D.BIN", false);

    const Finished run = RunProgram(setup_);
    EXPECT_EQ(run.exitCode, 7u) << run.errorText;  // the installer's own code
    ASSERT_TRUE(kwtest::HostExists(record_)) << run.errorText;
    const std::string record = kwtest::ReadHostFile(record_);
    // The temporary name GetTempFileName made, then the switch; the INF path
    // quoted after "/I:", so the space in "Setup disk" stays inside it.
    const size_t switchAt = record.find(" /I:\"" + medium_ + "\\START.INF\"\n");
    ASSERT_NE(switchAt, std::string::npos) << record;
    EXPECT_NE(record.find(temp_ + "\\KW"), std::string::npos) << record;
    // GetTempFileName's name: INSxxxx.TMP (Wine writes the extension in
    // lower case).
    std::string upper = record.substr(0, switchAt);
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_NE(upper.find("\\INS"), std::string::npos) << record;
    EXPECT_TRUE(upper.ends_with(".TMP")) << record;
    EXPECT_NE(record.find("QRZ3D.DLL:support library bytes"), std::string::npos) << record;
    EXPECT_TRUE(TempFolderEmpty());
}

TEST_F(Setup, AMissingSupportArchiveStillStartsTheInstaller) {
    Pack(FAKE_INSTALLER_PATH, "INSTALL.BIN", false);
    const Finished run = RunProgram(setup_);
    EXPECT_EQ(run.exitCode, 7u) << run.errorText;
    EXPECT_NE(kwtest::ReadHostFile(record_).find("no QRZ3D.DLL"), std::string::npos);
    EXPECT_TRUE(TempFolderEmpty());
}

TEST_F(Setup, FailuresShowTheMessageAndLeaveNothing) {
    // No archive: the text names it. (The box itself needs a desktop; under a
    // headless Wine it is not shown, and the same line goes to standard error.)
    Finished run = RunProgram(setup_);
    EXPECT_EQ(run.exitCode, 1u);
    EXPECT_NE(run.errorText.find("Tolvane Setup: Unable to access file \"" + medium_ +
                                 "\\INSTALL.BIN\"."),
              std::string::npos)
        << run.errorText;
    EXPECT_FALSE(kwtest::HostExists(record_));
    EXPECT_TRUE(TempFolderEmpty());

    // A damaged archive: the DOS error number of the failure.
    kwtest::WriteHostFile(medium_ + "\\INSTALL.BIN", "XXXX not an archive at all");
    run = RunProgram(setup_);
    EXPECT_EQ(run.exitCode, 1u);
    EXPECT_NE(run.errorText.find("Tolvane Setup: Unable to start installer.  DOS error #8192."),
              std::string::npos)
        << run.errorText;
    EXPECT_FALSE(kwtest::HostExists(record_));
    EXPECT_TRUE(TempFolderEmpty());
}

TEST_F(Setup, AQuitMessageEndsTheWaitAndLeavesTheInstallerItsFiles) {
    // Where POSIX sends SIGTERM, Windows posts WM_QUIT to the bootstrap's
    // thread: it exits at once with 128 + 15, and the installer, still
    // running, keeps its files.
    Pack(FAKE_INSTALLER_PATH, "INSTALL.BIN", false);
    const std::string go = dir_ + "\\go.flag";
    ::SetEnvironmentVariableA("KW_INSTALLER_WAIT", go.c_str());
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    std::string commandLine = "\"" + setup_ + "\"";
    ASSERT_TRUE(::CreateProcessA(setup_.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0,
                                 nullptr, nullptr, &startup, &started));
    for (int i = 0; i < 600 && !kwtest::HostExists(record_); ++i) ::Sleep(100);
    ASSERT_TRUE(kwtest::HostExists(record_));
    // The queue exists once the wait has begun; until then the post fails.
    bool posted = false;
    for (int i = 0; i < 100 && !posted; ++i) {
        posted = ::PostThreadMessageA(started.dwThreadId, WM_QUIT, 0, 0) != 0;
        if (!posted) ::Sleep(100);
    }
    EXPECT_TRUE(posted);
    EXPECT_EQ(::WaitForSingleObject(started.hProcess, 30000), WAIT_OBJECT_0);
    DWORD code = 0;
    ::GetExitCodeProcess(started.hProcess, &code);
    EXPECT_EQ(code, 128u + 15u);
    EXPECT_FALSE(TempFolderEmpty());

    // The installer ends when told to; its files are its own business then.
    kwtest::WriteHostFile(go, "");
    ::SetEnvironmentVariableA("KW_INSTALLER_WAIT", nullptr);
    ::CloseHandle(started.hThread);
    ::CloseHandle(started.hProcess);
    ::Sleep(1000);
}

}  // namespace
