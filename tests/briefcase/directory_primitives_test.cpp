#include "briefcase/common/directory_primitives.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <set>
#include <string>

#include "platform/directory.h"
#include "platform/drives.h"
#include "support/host_files.h"
#include "support/temp_drives.h"

namespace {

using kwdll::CreateDirectoryOf;
using kwdll::DeleteDirectory;
using kwdll::EnterDirectory;
using kwdll::MakeDirectoryPath;
using kwtest::HostExists;
using kwtest::MakeHostDirs;
using kwtest::WriteHostFile;

// An expected end of creating a directory path: refused with a status before
// anything was done, or walked to the end (kNone) or to the DOS error that
// stopped it, which the outcome carries as its cause.
struct DirectoryPathResult {
    DirectoryPathResult(kwdll::Status refused) : status(refused) {}
    DirectoryPathResult(platform::DosError walked)
        : status(walked == platform::DosError::kNone ? kwdll::Status::kSuccess
                                                     : kwdll::Status::kFailure),
          error(walked) {}
    kwdll::Status status;
    platform::DosError error = platform::DosError::kNone;
};

bool operator==(const kwdll::Outcome& outcome, const DirectoryPathResult& expected) {
    return outcome.status == expected.status && outcome.cause.error == expected.error;
}

std::ostream& operator<<(std::ostream& out, const DirectoryPathResult& expected) {
    return out << kwdll::StatusCode(expected.status) << " with DOS error "
               << platform::DosErrorNumber(expected.error);
}

// The results a directory path comes to.
const DirectoryPathResult kMade = platform::DosError::kNone;
const DirectoryPathResult kTooLong = kwdll::Status::kBadFileName;

constexpr int kC = 2;
constexpr int kD = 3;

// Every directory and file below a host directory, relative, for "nothing
// else was created" checks.
std::set<std::string> TreeOf(const std::string& host) {
    std::set<std::string> entries;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(host)) {
        entries.insert(std::filesystem::relative(entry.path(), host).string());
    }
    return entries;
}

class DirectoryPrimitivesTest : public testing::Test {
  protected:
    kwtest::TempDrives drives_{'C', 'D'};
    std::string C(const char* relative) const { return drives_.HostPath('C', relative); }
    std::string D(const char* relative) const { return drives_.HostPath('D', relative); }
    static std::string Current(int drive) {
        return platform::GetCurrentDirectory(drive).value_or("<unmapped>");
    }
    // Makes D:\HOME current, the starting point of the restoring checks.
    void StartOnD() {
        MakeHostDirs(D("HOME"));
        ASSERT_TRUE(platform::SelectDrive(kD));
        ASSERT_EQ(platform::ChangeDirectory("D:\\HOME"), platform::DosError::kNone);
    }
};

TEST_F(DirectoryPrimitivesTest, EnterDirectoryTakesOnlyUpperCaseDriveLetters) {
    MakeHostDirs(C("DATA"));
    StartOnD();
    for (const char* refused : {"c:\\DATA", "1:\\DATA", "[:\\DATA"}) {
        EXPECT_EQ(EnterDirectory(refused), kwdll::Status::kBadParameter) << refused;
        EXPECT_EQ(platform::GetCurrentDrive(), kD) << refused;
        EXPECT_EQ(Current(kD), "D:\\HOME") << refused;
        EXPECT_EQ(Current(kC), "C:\\") << refused;
    }
    EXPECT_EQ(EnterDirectory("C:\\DATA"), kwdll::Status::kSuccess);
    EXPECT_EQ(platform::GetCurrentDrive(), kC);
    EXPECT_EQ(Current(kC), "C:\\DATA");
    EXPECT_EQ(EnterDirectory(".."), kwdll::Status::kSuccess);
    EXPECT_EQ(Current(kC), "C:\\");
}

TEST_F(DirectoryPrimitivesTest, EnterDirectoryKeepsTheDriveSelectedWhenTheChangeFails) {
    StartOnD();
    EXPECT_EQ(EnterDirectory("C:\\MISSING"), kwdll::Status::kBadParameter);
    EXPECT_EQ(platform::GetCurrentDrive(), kC);
    EXPECT_EQ(Current(kC), "C:\\");
}

TEST_F(DirectoryPrimitivesTest, DeleteDirectoryRemovesOnlyEmptyDirectories) {
    MakeHostDirs(C("EMPTY"));
    WriteHostFile(C("FULL/FILE.TXT"), "x");
    EXPECT_EQ(DeleteDirectory("C:\\EMPTY"), kwdll::Status::kSuccess);
    EXPECT_FALSE(HostExists(C("EMPTY")));
    EXPECT_EQ(DeleteDirectory("C:\\FULL"), kwdll::Status::kBadParameter);
    EXPECT_TRUE(HostExists(C("FULL/FILE.TXT")));
    EXPECT_EQ(DeleteDirectory("C:\\NEVER"), kwdll::Status::kBadParameter);
    EXPECT_EQ(DeleteDirectory("C:\\FULL\\FILE.TXT"), kwdll::Status::kBadParameter);
    EXPECT_TRUE(HostExists(C("FULL/FILE.TXT")));
}

TEST_F(DirectoryPrimitivesTest, MakeDirectoryPathCreatesEachLevelAndRestoresTheCurrentPlace) {
    MakeHostDirs(C("A"));
    StartOnD();
    const std::string path = "C:\\A\\B\\C";
    EXPECT_EQ(MakeDirectoryPath(path), kMade);
    EXPECT_EQ(path, "C:\\A\\B\\C");
    EXPECT_TRUE(std::filesystem::is_directory(C("A/B/C")));
    EXPECT_EQ(platform::GetCurrentDrive(), kD);
    EXPECT_EQ(Current(kD), "D:\\HOME");
    // The other drive keeps the last directory entered.
    EXPECT_EQ(Current(kC), "C:\\A\\B\\C");
}

TEST_F(DirectoryPrimitivesTest, MakeDirectoryPathSplitsLikeTheLibraryAlwaysHas) {
    MakeHostDirs(C("WORK"));
    ASSERT_EQ(EnterDirectory("C:\\WORK"), kwdll::Status::kSuccess);
    const struct {
        const char* path;
        const char* created;  // host path below C
    } cases[] = {
        {"C:\\RUN\\\\\\OF\\", "RUN/OF"},    // runs of backslashes are one separator
        {"REL\\SUB", "WORK/REL/SUB"},       // no prefix: below the current directory
        {"\\LEAD\\SUB", "WORK/LEAD/SUB"},   // a leading backslash too
        {"C:SUB\\X", "X"},                  // the first piece C:SUB is dropped
        {"c:\\lower\\case", "lower/case"},  // the drive letter in either case
        {"C:/SLASH/ED", "SLASH/ED"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MakeDirectoryPath(c.path), kMade) << c.path;
        EXPECT_TRUE(std::filesystem::is_directory(C(c.created))) << c.path;
        EXPECT_EQ(platform::GetCurrentDrive(), kC) << c.path;
        EXPECT_EQ(Current(kC), "C:\\WORK") << c.path;
    }
    EXPECT_FALSE(HostExists(C("SUB"))) << "C:SUB is not a directory to create";
    EXPECT_FALSE(HostExists(C("WORK/X")));
}

TEST_F(DirectoryPrimitivesTest, MakeDirectoryPathStopsAtAPieceThatCannotBeEntered) {
    // BLOCK is a file: neither created as a directory nor entered. The pieces
    // after it must not land in the root or in the current directory.
    WriteHostFile(C("BLOCK"), "file");
    MakeHostDirs(C("WORK"));
    ASSERT_EQ(EnterDirectory("C:\\WORK"), kwdll::Status::kSuccess);
    const std::set<std::string> before = TreeOf(drives_.Host('C'));
    // The failure is reported: the DOS error of making BLOCK (a file in the way).
    EXPECT_EQ(MakeDirectoryPath("C:\\BLOCK\\NEXT\\LAST"),
              DirectoryPathResult(platform::DosError::kAccessDenied));
    EXPECT_EQ(TreeOf(drives_.Host('C')), before);
    EXPECT_EQ(Current(kC), "C:\\WORK");
}

TEST_F(DirectoryPrimitivesTest, MakeDirectoryPathOnAnUnmappedDriveCreatesNothing) {
    MakeHostDirs(C("WORK"));
    ASSERT_EQ(EnterDirectory("C:\\WORK"), kwdll::Status::kSuccess);
    const std::set<std::string> beforeC = TreeOf(drives_.Host('C'));
    const std::set<std::string> beforeD = TreeOf(drives_.Host('D'));
    EXPECT_EQ(MakeDirectoryPath("Q:\\A\\B"),
              DirectoryPathResult(platform::DosError::kInvalidDrive));
    EXPECT_EQ(MakeDirectoryPath("1:\\A\\B"),
              DirectoryPathResult(platform::DosError::kInvalidDrive));
    EXPECT_EQ(TreeOf(drives_.Host('C')), beforeC);
    EXPECT_EQ(TreeOf(drives_.Host('D')), beforeD);
    EXPECT_EQ(platform::GetCurrentDrive(), kC);
    EXPECT_EQ(Current(kC), "C:\\WORK");
}

TEST_F(DirectoryPrimitivesTest, MakeDirectoryPathRefusesOverlongPaths) {
    const std::string longPath = "C:\\" + std::string(120, 'A') + "\\" + std::string(140, 'B');
    EXPECT_EQ(MakeDirectoryPath(longPath), kTooLong);
    EXPECT_TRUE(TreeOf(drives_.Host('C')).empty());
}

TEST_F(DirectoryPrimitivesTest, CreateDirectoryOfCreatesTheDirectoryThatHoldsTheName) {
    const struct {
        const char* path;
        const char* created;     // must exist afterwards ("" for none)
        const char* notCreated;  // must not exist afterwards ("" for none)
    } cases[] = {
        {"C:\\A\\B\\FILE.TXT", "A/B", "A/B/FILE.TXT"},
        {"C:\\P\\Q", "P", "P/Q"},
        {"C:\\X\\Y\\", "X/Y", ""},
        {"  C:\\BLANKS\\F", "BLANKS", ""},
        {"C:\\DOTS\\.", "DOTS", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CreateDirectoryOf(c.path), kMade) << c.path;
        EXPECT_TRUE(std::filesystem::is_directory(C(c.created))) << c.path;
        if (*c.notCreated != '\0') {
            EXPECT_FALSE(HostExists(C(c.notCreated))) << c.path;
        }
    }
    const std::set<std::string> before = TreeOf(drives_.Host('C'));
    EXPECT_EQ(CreateDirectoryOf("FILE.TXT"), kMade);
    EXPECT_EQ(TreeOf(drives_.Host('C')), before);
    // 0 means the directory is there; a file in the way is a failure.
    WriteHostFile(C("A/B/FILE.TXT"), "x");
    EXPECT_EQ(CreateDirectoryOf("C:\\A\\B\\FILE.TXT\\INNER.TXT"),
              DirectoryPathResult(platform::DosError::kAccessDenied));
    EXPECT_EQ(CreateDirectoryOf("C:\\A\\B\\FILE.TXT"), kMade);
}

}  // namespace
