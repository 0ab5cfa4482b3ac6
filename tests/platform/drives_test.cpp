/*
 * Tests the drive table: how letters map to host folders, which drive starts as current, and the
 * current directory each drive keeps. Tests build drives with TempDrives, then read or replace the
 * table with GetDriveTable and SetDriveTable. SetDriveTable chooses the current drive from the
 * process working directory at the moment it is called. ChangeDirectory and SelectDrive keep their
 * per-drive state as DOS paths without moving the process working directory, and failed calls
 * change nothing.
 */
#include "platform/drives.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/directory.h"
#include "support/host_files.h"
#include "support/temp_drives.h"

namespace {

// Platform maps only what its host gives it: a program that installs no table
// and names no source (setuprun) maps no drive, whatever KWDLL_DRIVES says.
TEST(DriveTable, TheEnvironmentMapsNothingWithoutTheHost) {
    // A fresh host folder for Q: to point at, removed again at the end.
    const std::string folder = kwtest::MakeHostTempDir("drives-unread");
    const char* old = std::getenv("KWDLL_DRIVES");
    // The old value is copied now, since the pointer getenv returns may not survive the setenv
    // below.
    const std::string saved = old != nullptr ? old : "";
    ::setenv("KWDLL_DRIVES", ("Q=" + folder).c_str(), 1);
    // Even with the variable set, Q: stays unmapped, absent from the table and unresolvable.
    EXPECT_FALSE(platform::IsDriveMapped('Q' - 'A'));
    EXPECT_TRUE(platform::GetDriveTable().roots['Q' - 'A'].empty());
    EXPECT_FALSE(platform::ResolvePath("Q:\\"));
    // Restores the variable, or unsets it if it was absent, so later tests see the environment as
    // before.
    if (old != nullptr)
        ::setenv("KWDLL_DRIVES", saved.c_str(), 1);
    else
        ::unsetenv("KWDLL_DRIVES");
    kwtest::RemoveHostTree(folder);
}

TEST(DriveTable, StartRulePicksTheDriveHoldingTheWorkingDirectory) {
    kwtest::TempDrives drives({'C', 'E'});
    kwtest::MakeHostDirs(drives.HostPath('E', "Work/Deep"));
    char saved[4096];
    ASSERT_NE(::getcwd(saved, sizeof saved), nullptr);

    // Starts from the table TempDrives installed, with C: and E:, and adds D:.
    platform::DriveTable table = platform::GetDriveTable();
    // E's directory also lies inside a mapping of the base directory on D:;
    // the deepest match wins.
    table.roots[3] = drives.Base();
    // The table is installed while the process sits in E:\Work\Deep, under both E:'s folder and
    // D:'s root. The current drive and E:'s directory are taken then, so returning to the saved
    // directory afterwards changes neither.
    ASSERT_EQ(::chdir(drives.HostPath('E', "Work/Deep").c_str()), 0);
    platform::SetDriveTable(table);
    ASSERT_EQ(::chdir(saved), 0);
    EXPECT_EQ(platform::GetCurrentDrive(), 'E' - 'A');
    EXPECT_EQ(platform::GetCurrentDirectory('E' - 'A'), "E:\\Work\\Deep");
    // C: keeps its root as current directory.
    EXPECT_EQ(platform::GetCurrentDirectory('C' - 'A'), "C:\\");

    // Outside every drive: C: when mapped, else the lowest mapped letter.
    platform::SetDriveTable(table);
    // Installed again from the saved directory, outside every mapped folder, C: is chosen; with C:
    // cleared, D: wins as it is lower than E:.
    EXPECT_EQ(platform::GetCurrentDrive(), 'C' - 'A');
    table.roots[2].clear();
    platform::SetDriveTable(table);
    EXPECT_EQ(platform::GetCurrentDrive(), 'D' - 'A');
}

TEST(DriveTable, SelectDriveRefusesUnmappedLetters) {
    kwtest::TempDrives drives({'C', 'D'});
    // SelectDrive returns true and makes D: current.
    EXPECT_TRUE(platform::SelectDrive('D' - 'A'));
    EXPECT_EQ(platform::GetCurrentDrive(), 'D' - 'A');
    // X:, -1 and 26 are refused and leave D: current; an unmapped drive has no current directory.
    EXPECT_FALSE(platform::SelectDrive('X' - 'A'));
    EXPECT_FALSE(platform::SelectDrive(-1));
    EXPECT_FALSE(platform::SelectDrive(26));
    EXPECT_EQ(platform::GetCurrentDrive(), 'D' - 'A');
    EXPECT_EQ(platform::GetCurrentDirectory('X' - 'A'), std::nullopt);
}

TEST(CurrentDirectory, ChangeDirectoryIsPerDriveAndKeepsOnDiskCase) {
    kwtest::TempDrives drives({'C', 'D'});
    kwtest::MakeHostDirs(drives.HostPath('C', "Work/Sub"));
    kwtest::MakeHostDirs(drives.HostPath('D', "Data"));
    kwtest::WriteHostFile(drives.HostPath('C', "Work/file.txt"), "x");
    char before[4096];
    ASSERT_NE(::getcwd(before, sizeof before), nullptr);

    // "WORK" finds the folder Work, and the on-disk case is what GetCurrentDirectory returns
    // later.
    EXPECT_EQ(platform::ChangeDirectory("C:\\WORK"), platform::DosError::kNone);
    // A lower-case letter and '/' separators are accepted: "d:/data" is stored as "D:\Data".
    EXPECT_EQ(platform::ChangeDirectory("d:/data"), platform::DosError::kNone);
    EXPECT_EQ(platform::GetCurrentDrive(), 'C' - 'A')
        << "changing D:'s directory does not select D:";
    EXPECT_EQ(platform::GetCurrentDirectory('C' - 'A'), "C:\\Work");
    EXPECT_EQ(platform::GetCurrentDirectory('D' - 'A'), "D:\\Data");

    EXPECT_EQ(platform::ChangeDirectory("sub"), platform::DosError::kNone)
        << "relative to C:'s current directory";
    // The stored name is the on-disk Sub, not the typed sub.
    EXPECT_EQ(platform::GetCurrentDirectory('C' - 'A'), "C:\\Work\\Sub");
    EXPECT_EQ(platform::ChangeDirectory(".."), platform::DosError::kNone);
    EXPECT_EQ(platform::GetCurrentDirectory('C' - 'A'), "C:\\Work");

    // A file is not a directory and gives kPathNotFound, like a missing folder; an unmapped drive
    // gives kInvalidDrive.
    EXPECT_EQ(platform::ChangeDirectory("C:\\Work\\file.txt"), platform::DosError::kPathNotFound);
    EXPECT_EQ(platform::ChangeDirectory("C:\\NOWHERE"), platform::DosError::kPathNotFound);
    EXPECT_EQ(platform::ChangeDirectory("X:\\"), platform::DosError::kInvalidDrive);
    EXPECT_EQ(platform::GetCurrentDirectory('C' - 'A'), "C:\\Work") << "failures change nothing";

    char after[4096];
    ASSERT_NE(::getcwd(after, sizeof after), nullptr);
    EXPECT_STREQ(before, after) << "the process working directory is never changed";
}

}  // namespace
