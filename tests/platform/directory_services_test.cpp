/*
 * Checks the DOS-style directory, delete and attribute calls against real host folders under
 * temporary drives C: and D:, reading each result as a bare DOS error number where 0 is success.
 * Each test lays out files on the host side, calls the platform function with a DOS path, then
 * checks both the returned number and what remains on the host. DOS names match host names
 * whatever their case. C:'s current directory is state that RemoveDirectory checks, so
 * ChangeDirectory must move away from a folder before it can be removed.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/attributes.h"
#include "platform/directory.h"
#include "platform/drives.h"
#include "support/host_files.h"
#include "support/temp_drives.h"

namespace {

// Fixture owning the temporary drives; C() turns a path under C:'s root into the host path behind
// it, so tests can set up and check files directly.
class DirectoryServices : public ::testing::Test {
  protected:
    // For example C("New/file") is the host file that DOS calls C:\New\file.
    std::string C(std::string_view relative) const { return drives_.HostPath('C', relative); }
    kwtest::TempDrives drives_{'C', 'D'};
};

TEST_F(DirectoryServices, MakeAndRemoveDirectories) {
    // 0 is success, and the host folder then exists under the name given, "New".
    EXPECT_EQ(platform::MakeDirectory("C:\\New"), 0);
    EXPECT_TRUE(kwtest::HostExists(C("New")));
    // 5 is DOS access denied: "NEW" collides with the "New" just made.
    EXPECT_EQ(platform::MakeDirectory("C:\\NEW"), 5) << "an existing name, whatever its case";
    // 3 is path not found: the parent Missing does not exist, and no parents are made.
    EXPECT_EQ(platform::MakeDirectory("C:\\Missing\\Child"), 3);
    // 15 is invalid drive: Q: is not among the mapped drives.
    EXPECT_EQ(platform::MakeDirectory("Q:\\X"), 15);

    kwtest::WriteHostFile(C("New/file"), "x");
    // The lower-case name still finds New, which holds a file, so removal is refused and the file
    // stays.
    EXPECT_EQ(platform::RemoveDirectory("C:\\new"), 5) << "not empty";
    EXPECT_TRUE(kwtest::HostExists(C("New/file")));
    // A folder that does not exist gives 3, not 2.
    EXPECT_EQ(platform::RemoveDirectory("C:\\Gone"), 3);
    EXPECT_EQ(platform::RemoveDirectory("C:\\"), 5) << "a drive's root is never removed";
    EXPECT_TRUE(kwtest::HostExists(drives_.Host('C')));

    kwtest::MakeHostDirs(C("Empty"));
    ASSERT_EQ(platform::ChangeDirectory("C:\\Empty"), 0);
    // 16 is returned because Empty is C:'s current directory, matched here despite the different
    // case.
    EXPECT_EQ(platform::RemoveDirectory("C:\\EMPTY"), 16) << "the current directory of C:";
    // Moves C:'s current directory back up to the root so that Empty can be removed.
    ASSERT_EQ(platform::ChangeDirectory(".."), 0);
    EXPECT_EQ(platform::RemoveDirectory("C:\\EMPTY"), 0);
    EXPECT_FALSE(kwtest::HostExists(C("Empty")));
}

TEST_F(DirectoryServices, DeleteFileFollowsDosRules) {
    kwtest::WriteHostFile(C("a.txt"), "x");
    kwtest::WriteHostFile(C("locked.txt"), "x");
    kwtest::SetHostWritable(C("locked.txt"), false);
    kwtest::MakeHostDirs(C("Dir"));

    // The upper-case name matches the host file a.txt, which is removed.
    EXPECT_EQ(platform::DeleteFile("C:\\A.TXT"), 0);
    EXPECT_FALSE(kwtest::HostExists(C("a.txt")));
    // 2 is file not found once the file is gone; a missing folder on the way gives 3 instead.
    EXPECT_EQ(platform::DeleteFile("C:\\a.txt"), 2);
    EXPECT_EQ(platform::DeleteFile("C:\\NoDir\\a.txt"), 3);
    // Refused even for a privileged user, as DOS refuses them.
    EXPECT_EQ(platform::DeleteFile("C:\\locked.txt"), 5);
    EXPECT_TRUE(kwtest::HostExists(C("locked.txt")));
    // A directory is not deleted as a file: 5, and it stays on the host.
    EXPECT_EQ(platform::DeleteFile("C:\\Dir"), 5);
    EXPECT_TRUE(kwtest::HostExists(C("Dir")));
    EXPECT_EQ(platform::DeleteFile("Q:\\a.txt"), 15);
}

TEST_F(DirectoryServices, AttributesOfDosPaths) {
    kwtest::WriteHostFile(C("Work/Report.doc"), "x");
    uint8_t attributes = 0;
    // The upper-case DOS path finds the mixed-case host file; a plain new file reads as 0x20, the
    // DOS archive bit.
    ASSERT_EQ(platform::GetAttributes("C:\\WORK\\REPORT.DOC", attributes), 0);
    EXPECT_EQ(attributes, 0x20);
    // 0x21 adds the read-only bit, which the next read returns and which makes DeleteFile refuse
    // with 5.
    ASSERT_EQ(platform::SetAttributes("C:\\WORK\\REPORT.DOC", 0x21), 0);
    ASSERT_EQ(platform::GetAttributes("C:\\Work\\Report.doc", attributes), 0);
    EXPECT_EQ(attributes, 0x21);
    EXPECT_EQ(platform::DeleteFile("C:\\Work\\Report.doc"), 5);
    ASSERT_EQ(platform::GetAttributes("C:\\", attributes), 0);
    // The root reports 0x10, the directory bit.
    EXPECT_EQ(attributes, 0x10);
    EXPECT_EQ(platform::GetAttributes("C:\\Work\\none", attributes), 2);
    // A missing file gives 2 but a missing folder on the way gives 3, for both Get and Set.
    EXPECT_EQ(platform::GetAttributes("C:\\None\\none", attributes), 3);
    EXPECT_EQ(platform::SetAttributes("C:\\None\\none", 0x20), 3);
}

}  // namespace
