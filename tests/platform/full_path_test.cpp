// The full DOS form of a path, from its text and the current directories.
#include <gtest/gtest.h>

#include <string>

#include "platform/directory.h"
#include "platform/drives.h"
#include "support/host_files.h"
#include "support/temp_drives.h"

namespace {

TEST(FullPath, ResolvesDriveCurrentDirectoryAndDots) {
    kwtest::TempDrives drives{'C', 'D'};
    kwtest::MakeHostDirs(drives.HostPath('C', "WORK/SUB"));
    kwtest::MakeHostDirs(drives.HostPath('D', "DATA"));
    ASSERT_EQ(platform::ChangeDirectory("C:\\WORK"), 0);
    ASSERT_EQ(platform::ChangeDirectory("D:\\DATA"), 0);
    ASSERT_TRUE(platform::SelectDrive(2));
    const struct {
        const char* path;
        const char* full;  // "" for none
    } cases[] = {
        {"C:\\WORK\\A.DOC", "C:\\WORK\\A.DOC"},
        {"C:A.DOC", "C:\\WORK\\A.DOC"},  // C's current directory
        {"D:A.DOC", "D:\\DATA\\A.DOC"},  // each drive has its own
        {"A.DOC", "C:\\WORK\\A.DOC"},    // the current drive's
        {"\\A.DOC", "C:\\A.DOC"},
        {"c:sub\\..\\x", "c:\\WORK\\x"},                    // the letter keeps its case
        {"C:\\..\\..\\WORK\\.\\A.DOC", "C:\\WORK\\A.DOC"},  // never above the root
        {"C:..\\..\\..", "C:\\"},
        {"C:/WORK//SUB/", "C:\\WORK\\SUB"},
        {"C:", "C:\\WORK"},
        {"Q:\\ABS\\X", "Q:\\ABS\\X"},  // absolute: no drive table needed
        {"Q:REL", ""},                 // relative on an unmapped drive
        {"1:\\X", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::FullPath(c.path).value_or(""), c.full) << c.path;
    }
}

}  // namespace
