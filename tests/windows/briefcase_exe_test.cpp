// briefcase.exe as a user runs it on Windows: a real process on real drives
// (an office folder on T:, the briefcase on U:, both mapped by the test
// runner), paths typed as Windows paths, exit codes and texts as printed.
#include <gtest/gtest.h>
#include <windows.h>

#include <ctime>
#include <string>

#include "support/host_files.h"

namespace {

struct Outcome {
    DWORD exitCode = 0;
    std::string out;  // standard output, line ends as "\n"
    std::string err;  // standard error, the same
};

std::string WithoutCarriageReturns(std::string text) {
    std::erase(text, '\r');
    return text;
}

class BriefcaseExe : public testing::Test {
  protected:
    void SetUp() override {
        dir_ = kwtest::MakeHostTempDir("kwbc");
        ASSERT_EQ(dir_.substr(0, 3), "T:\\") << "drive T: is not mapped (scripts/wine-run maps it)";
        ASSERT_TRUE(kwtest::HostExists("U:\\")) << "drive U: is not mapped";
        office_ = dir_ + "\\Office";
        // A briefcase root is one folder below a drive's root.
        root_ = "U:\\" + dir_.substr(3);
        kwtest::MakeHostDirs(root_);
    }
    void TearDown() override {
        kwtest::RemoveHostTree(dir_);
        kwtest::RemoveHostTree(root_);
    }

    // Runs briefcase.exe with the arguments (one command line, as typed) in
    // the folder given (the test's own by default) and waits for it; standard
    // output and error go to files of the test folder.
    Outcome Run(const std::string& arguments, const std::string& folder = {}) {
        std::string program = BRIEFCASE_PATH;
        for (char& c : program)
            if (c == '/') c = '\\';
        const std::string outPath = dir_ + "\\stdout.txt";
        const std::string errPath = dir_ + "\\stderr.txt";
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        auto create = [&](const std::string& path) {
            return ::CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                                 CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        };
        HANDLE out = create(outPath);
        HANDLE err = create(errPath);
        Outcome outcome;
        outcome.exitCode = 0xFFFF;
        if (out == INVALID_HANDLE_VALUE || err == INVALID_HANDLE_VALUE) {
            ADD_FAILURE() << "cannot make the output files in " << dir_;
            return outcome;
        }
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
        startup.hStdOutput = out;
        startup.hStdError = err;
        PROCESS_INFORMATION started{};
        std::string commandLine = "\"" + program + "\" " + arguments;
        const bool ran = ::CreateProcessA(
            program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
            folder.empty() ? dir_.c_str() : folder.c_str(), &startup, &started);
        ::CloseHandle(out);
        ::CloseHandle(err);
        if (!ran) {
            ADD_FAILURE() << "cannot start " << program << ": " << ::GetLastError();
            return outcome;
        }
        EXPECT_EQ(::WaitForSingleObject(started.hProcess, 120000), WAIT_OBJECT_0) << arguments;
        ::GetExitCodeProcess(started.hProcess, &outcome.exitCode);
        ::CloseHandle(started.hThread);
        ::CloseHandle(started.hProcess);
        outcome.out = WithoutCarriageReturns(kwtest::ReadHostFile(outPath));
        outcome.err = WithoutCarriageReturns(kwtest::ReadHostFile(errPath));
        return outcome;
    }

    // Where the briefcase keeps the copy of an office file.
    std::string CopyOf(const std::string& officeFile) const {
        return root_ + "\\T" + officeFile.substr(2);
    }

    std::string dir_, office_, root_;
};

TEST_F(BriefcaseExe, AddTreeEditsOnBothSidesStatusSyncReturnAndCount) {
    const std::string report = office_ + "\\Report.doc";
    const std::string notes = office_ + "\\Sub\\Notes.txt";
    kwtest::WriteHostFile(report, "report v1");
    kwtest::WriteHostFile(notes, "notes v1");
    const std::time_t made = std::time(nullptr) - 3600;
    kwtest::SetHostMtime(report, made);
    kwtest::SetHostMtime(notes, made);

    Outcome added = Run("add-tree " + root_ + " " + office_);
    ASSERT_EQ(added.exitCode, 0u) << added.out << added.err;
    EXPECT_NE(added.out.find("added 2 files"), std::string::npos) << added.out;
    EXPECT_EQ(kwtest::ReadHostFile(CopyOf(report)), "report v1");
    EXPECT_EQ(kwtest::ReadHostFile(CopyOf(notes)), "notes v1");
    EXPECT_TRUE(kwtest::HostExists(root_ + "\\.briefcase-sync.db"));

    Outcome same = Run("status " + root_);
    EXPECT_EQ(same.exitCode, 0u) << same.out << same.err;
    EXPECT_NE(same.out.find("0 changed"), std::string::npos) << same.out;

    // The report is edited in the office, the notes on the road.
    kwtest::WriteHostFile(report, "report v2, office");
    kwtest::SetHostMtime(report, made + 600);
    kwtest::WriteHostFile(CopyOf(notes), "notes v2, road");
    kwtest::SetHostMtime(CopyOf(notes), made + 1200);

    Outcome changed = Run("status " + root_);
    EXPECT_EQ(changed.exitCode, 1u) << changed.out << changed.err;
    EXPECT_NE(changed.out.find("Report.doc  (office file is newer"), std::string::npos)
        << changed.out;
    EXPECT_NE(changed.out.find("Notes.txt  (briefcase file is newer"), std::string::npos)
        << changed.out;
    EXPECT_NE(changed.out.find("2 changed"), std::string::npos) << changed.out;

    // The record tells which side moved: each edit goes the right way.
    Outcome synced = Run("sync " + root_);
    ASSERT_EQ(synced.exitCode, 0u) << synced.out << synced.err;
    EXPECT_NE(synced.out.find("1 refreshed, 1 returned"), std::string::npos) << synced.out;
    EXPECT_EQ(kwtest::ReadHostFile(CopyOf(report)), "report v2, office");
    EXPECT_EQ(kwtest::ReadHostFile(notes), "notes v2, road");
    Outcome settled = Run("status " + root_);
    EXPECT_EQ(settled.exitCode, 0u) << settled.out << settled.err;

    // Both sides of one file edited since the sync: a conflict, neither written.
    kwtest::WriteHostFile(report, "report v3, office");
    kwtest::SetHostMtime(report, made + 1800);
    kwtest::WriteHostFile(CopyOf(report), "report v3, road");
    kwtest::SetHostMtime(CopyOf(report), made + 2400);
    Outcome conflict = Run("sync " + root_);
    EXPECT_EQ(conflict.exitCode, 1u) << conflict.out << conflict.err;
    EXPECT_NE(conflict.out.find("1 conflicts"), std::string::npos) << conflict.out;
    EXPECT_EQ(kwtest::ReadHostFile(report), "report v3, office");
    EXPECT_EQ(kwtest::ReadHostFile(CopyOf(report)), "report v3, road");

    // The notes go home: the copy leaves the briefcase.
    Outcome returned = Run("return " + root_ + " " + CopyOf(notes));
    EXPECT_EQ(returned.exitCode, 0u) << returned.out << returned.err;
    EXPECT_FALSE(kwtest::HostExists(CopyOf(notes)));
    EXPECT_EQ(kwtest::ReadHostFile(notes), "notes v2, road");

    Outcome counted = Run("count " + root_);
    EXPECT_EQ(counted.exitCode, 0u) << counted.err;
    EXPECT_EQ(counted.out, "1 files\n");

    // A relative path is completed from the folder the command runs in.
    Outcome again = Run("add " + root_ + " Sub\\..\\Sub\\Notes.txt", office_);
    EXPECT_EQ(again.exitCode, 0u) << again.out << again.err;
    EXPECT_EQ(again.out.rfind(notes + ": Success", 0), 0u) << again.out;
    EXPECT_EQ(kwtest::ReadHostFile(CopyOf(notes)), "notes v2, road");
}

TEST_F(BriefcaseExe, WhatCannotBeUsedEndsWithExitTwoAndTheReason) {
    const struct {
        std::string arguments;
        std::string reason;  // on standard error
    } cases[] = {
        {"status " + root_ + "X", "cannot be read: No such file or directory"},
        {"count " + root_ + "X", "cannot be read: No such file or directory"},
        {"status Q:\\BRIEFCAS", "drive Q: does not exist"},
        // Deeper than a drive's root, status and sync would see no copies.
        {"add-tree " + dir_ + "\\Deep " + dir_, "a briefcase root is a folder in a drive's root"},
        // Drives are the system's own: there is no table to map into.
        {"--drive C=" + dir_ + " count " + root_, "the drives here are the system's own"},
    };
    for (const auto& c : cases) {
        const Outcome outcome = Run(c.arguments);
        EXPECT_EQ(outcome.exitCode, 2u) << c.arguments << "\n" << outcome.out << outcome.err;
        EXPECT_NE(outcome.err.find(c.reason), std::string::npos) << c.arguments << "\n"
                                                                 << outcome.err;
    }
    EXPECT_FALSE(kwtest::HostExists(root_ + "X"));
}

}  // namespace
