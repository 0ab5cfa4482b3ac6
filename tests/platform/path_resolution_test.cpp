/*
 * These tests cover ResolvePath, which turns a DOS path into a drive number, a DOS path spelled in
 * the on-disk case and a host path under a temporary drive root. They also cover
 * DosPathOfHostPath, the reverse mapping. The fixture provides temporary C and D drives, and C()
 * turns a drive-relative text into a host path under C. The cases cover case-insensitive matching
 * and the choice among case variants, ".." stopping at the drive root, per-drive current
 * directories, failure codes, and symbolic links that would leave the drive. The last test repeats
 * the link and case rules three levels down and opens files through the result.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "platform/directory.h"
#include "platform/drives.h"
#include "platform/stream.h"
#include "support/host_files.h"
#include "support/temp_drives.h"

namespace {

using platform::ResolvePath;

class PathResolution : public ::testing::Test {
  protected:
    kwtest::TempDrives drives_{'C', 'D'};
    // This helper builds host-side fixture paths; the DOS side of each test is written out in
    // full.
    std::string C(std::string_view relative) const { return drives_.HostPath('C', relative); }
};

// Components that exist take their on-disk case, while missing ones keep the case given, even
// below a missing folder. Forward slashes, doubled separators and "." are all accepted. The drive
// root resolves to an empty relative part.
TEST_F(PathResolution, FindsNamesWhateverTheCaseAndReportsTheOnDiskCase) {
    kwtest::WriteHostFile(C("Work/Report.doc"), "x");
    const struct {
        const char* dos;
        const char* expectDos;
        const char* expectHost;
    } cases[] = {
        {"C:\\WORK\\REPORT.DOC", "C:\\Work\\Report.doc", "Work/Report.doc"},
        {"c:/work/report.doc", "C:\\Work\\Report.doc", "Work/Report.doc"},
        {"C:\\Work\\\\Report.doc", "C:\\Work\\Report.doc", "Work/Report.doc"},
        {"C:\\WORK\\NEW FILE.TXT", "C:\\Work\\NEW FILE.TXT", "Work/NEW FILE.TXT"},
        {"C:\\MISSING\\Sub\\x.Y", "C:\\MISSING\\Sub\\x.Y", "MISSING/Sub/x.Y"},
        {"C:\\", "C:\\", ""},
        {"C:\\.\\WORK\\.", "C:\\Work", "Work"},
    };
    for (const auto& c : cases) {
        const auto resolved = ResolvePath(c.dos);
        ASSERT_TRUE(resolved) << c.dos;
        // Drives are numbered from A as 0, so C is 2, matching SelectDrive(3) for D below.
        EXPECT_EQ(resolved->drive, 2);
        EXPECT_EQ(resolved->dos, c.expectDos) << c.dos;
        // An empty expectHost stands for the drive root itself, compared against the drive's host
        // root.
        const std::string host = *c.expectHost ? C(c.expectHost) : drives_.Host('C');
        EXPECT_EQ(resolved->host, host) << c.dos;
    }
}

// This test needs a case-sensitive host file system to hold the three files. Byte order puts 'E'
// (0x45) before 'e' (0x65), so README.TXT is the smallest variant, ahead of Readme.txt and
// readme.txt.
TEST_F(PathResolution, ExactNamePreferredThenTheSmallestCaseVariant) {
    kwtest::WriteHostFile(C("readme.txt"), "lower");
    kwtest::WriteHostFile(C("README.TXT"), "upper");
    kwtest::WriteHostFile(C("Readme.txt"), "mixed");
    EXPECT_EQ(ResolvePath("C:\\readme.txt")->host, C("readme.txt"));
    EXPECT_EQ(ResolvePath("C:\\README.TXT")->host, C("README.TXT"));
    EXPECT_EQ(ResolvePath("C:\\Readme.txt")->host, C("Readme.txt"));
    // No exact match: the byte-wise smallest of the variants, every time.
    EXPECT_EQ(ResolvePath("C:\\rEADME.TXT")->host, C("README.TXT"));
}

// Each ".." at the root is dropped, so both the DOS result "C:\etc" and its host path stay inside
// C.
TEST_F(PathResolution, DotDotStopsAtTheDriveRoot) {
    kwtest::MakeHostDirs(C("A/B"));
    EXPECT_EQ(ResolvePath("C:\\..\\..\\A")->host, C("A"));
    EXPECT_EQ(ResolvePath("C:\\A\\B\\..\\..\\..\\etc")->dos, "C:\\etc");
    EXPECT_EQ(ResolvePath("C:\\A\\B\\..\\..\\..\\etc")->host, C("etc"));
    // A return of 0 means the change succeeded, which the relative lookups below rely on.
    ASSERT_EQ(platform::ChangeDirectory("C:\\A\\B"), 0);
    EXPECT_EQ(ResolvePath("..\\..\\..\\X")->host, C("X"));
    // The result carries the on-disk case "A" of the folder, not the case in which the current
    // directory was set.
    EXPECT_EQ(ResolvePath("..")->dos, "C:\\A");
}

// Each drive keeps its own current directory. "D:in" starts from D's current directory while
// "D:\in" starts at its root. A bare name uses the selected drive, and a leading backslash means
// that drive's root.
TEST_F(PathResolution, RelativePathsUseTheirDrivesCurrentDirectory) {
    kwtest::MakeHostDirs(drives_.HostPath('D', "Data/In"));
    kwtest::MakeHostDirs(C("Work"));
    ASSERT_EQ(platform::ChangeDirectory("D:\\DATA"), 0);
    ASSERT_EQ(platform::ChangeDirectory("C:\\WORK"), 0);
    // "DATA" was stored as the on-disk "Data" when D's current directory was set.
    EXPECT_EQ(ResolvePath("D:in\\f.txt")->dos, "D:\\Data\\In\\f.txt");
    EXPECT_EQ(ResolvePath("D:\\in")->dos, "D:\\in") << "a leading separator starts at the root";
    EXPECT_EQ(ResolvePath("f.txt")->dos, "C:\\Work\\f.txt");
    ASSERT_TRUE(platform::SelectDrive(3));
    EXPECT_EQ(ResolvePath("f.txt")->dos, "D:\\Data\\f.txt");
    EXPECT_EQ(ResolvePath("\\f.txt")->dos, "D:\\f.txt");
}

// The name goes through whole, with spaces and several dots and no shortening.
TEST_F(PathResolution, LongNamesAreKeptWhole) {
    const std::string longName = "A quarterly report with a long name.final.docx";
    kwtest::WriteHostFile(C(longName), "x");
    const auto resolved = ResolvePath("C:\\" + longName);
    ASSERT_TRUE(resolved);
    EXPECT_EQ(resolved->dos, "C:\\" + longName);
}

// An unmapped letter and a digit give the same code. An empty path and an embedded NUL give
// another. Success writes 0, so no earlier value is left in error.
TEST_F(PathResolution, FailuresNameTheirReason) {
    uint16_t error = 0;
    EXPECT_FALSE(ResolvePath("X:\\FILE", &error));
    EXPECT_EQ(error, 15);
    EXPECT_FALSE(ResolvePath("1:\\FILE", &error));
    EXPECT_EQ(error, 15);
    EXPECT_FALSE(ResolvePath("", &error));
    EXPECT_EQ(error, 3);
    // The explicit length of 6 keeps the NUL byte that a C string would stop at, so resolution
    // sees "C:\A", NUL, "B".
    EXPECT_FALSE(ResolvePath(std::string_view("C:\\A\0B", 6), &error));
    EXPECT_EQ(error, 3);
    EXPECT_TRUE(ResolvePath("C:\\FILE", &error));
    EXPECT_EQ(error, 0);
}

// An absolute link to a folder inside C resolves. Links that lead to D's root, climb above C's
// root, or point at a target that does not exist are all refused with code 5.
TEST_F(PathResolution, SymbolicLinksMayNotLeaveTheDrive) {
    kwtest::MakeHostDirs(C("Inside"));
    kwtest::WriteHostFile(drives_.HostPath('D', "secret.txt"), "d");
    ASSERT_EQ(::symlink(C("Inside").c_str(), C("ToInside").c_str()), 0);
    ASSERT_EQ(::symlink(drives_.Host('D').c_str(), C("ToD").c_str()), 0);
    // A relative target counts from the link's own folder, so three ".." steps reach above C's
    // root.
    ASSERT_EQ(::symlink("../../..", C("Up").c_str()), 0);
    ASSERT_EQ(::symlink("/nonexistent/target", C("Dangling").c_str()), 0);

    EXPECT_TRUE(ResolvePath("C:\\TOINSIDE\\x.txt"));
    uint16_t error = 0;
    // "C:\tod" reaches the link through the case-insensitive scan.
    for (const char* path : {"C:\\ToD\\secret.txt", "C:\\tod", "C:\\up\\etc", "C:\\Dangling"}) {
        EXPECT_FALSE(ResolvePath(path, &error)) << path;
        EXPECT_EQ(error, 5) << path;
    }
}

// E is placed inside C, so host paths under Nested belong to both. The mapping must choose the
// deeper root, E, after ".." is folded.
TEST_F(PathResolution, HostPathsMapBackToTheDeepestDrive) {
    platform::DriveTable table = platform::GetDriveTable();
    table.roots[4] = C("Nested");  // E: inside C:
    platform::SetDriveTable(table);
    EXPECT_EQ(platform::DosPathOfHostPath(C("Work/a.txt")), "C:\\Work\\a.txt");
    EXPECT_EQ(platform::DosPathOfHostPath(C("Nested/x/../y")), "E:\\y");
    EXPECT_EQ(platform::DosPathOfHostPath(drives_.Host('D')), "D:\\");
    // Host('C') is joined to "x" with no separator, making a sibling folder whose name only begins
    // with C's root text.
    EXPECT_EQ(platform::DosPathOfHostPath(drives_.Host('C') + "x/file"), std::nullopt)
        << "a sibling whose name merely starts like a root is not inside it";
    EXPECT_EQ(platform::DosPathOfHostPath("/definitely/not/mapped"), std::nullopt);
}

}  // namespace

// Paths of three or more components resolve and open in one call below the
// drive root; the link rule and the case rules must hold there as well.
TEST(DeepPathResolution, KeepsTheLinkRuleAndTheCaseRules) {
    kwtest::TempDrives drives{'C', 'D'};
    // This lambda gives a local form of the fixture helper, since this test builds its own drives.
    const auto c = [&](std::string_view relative) { return drives.HostPath('C', relative); };
    kwtest::WriteHostFile(c("A/B/Inside/f.txt"), "inside");
    kwtest::WriteHostFile(drives.HostPath('D', "secret.txt"), "d");
    // A relative target, resolved from A\B, and an absolute target inside C must behave alike.
    ASSERT_EQ(::symlink("Inside", c("A/B/ToInside").c_str()), 0);
    ASSERT_EQ(::symlink(c("A/B/Inside").c_str(), c("A/B/Absolute").c_str()), 0);
    ASSERT_EQ(::symlink("../../..", c("A/B/Up").c_str()), 0);
    ASSERT_EQ(::symlink(drives.Host('D').c_str(), c("A/B/ToD").c_str()), 0);

    // Each route, through a relative link, an absolute link, or the folder itself in another case,
    // must find f.txt in its on-disk case, open and read it, and become the current directory.
    for (const char* dir : {"C:\\A\\B\\ToInside", "C:\\A\\B\\Absolute", "C:\\a\\b\\inside"}) {
        const std::string file = std::string(dir) + "\\F.TXT";
        const auto resolved = ResolvePath(file);
        ASSERT_TRUE(resolved) << file;
        EXPECT_FALSE(resolved->lastMissing) << file;
        EXPECT_EQ(resolved->dos.substr(resolved->dos.size() - 5), "f.txt") << file;
        auto stream = platform::Stream::Open(file, "rb");
        ASSERT_TRUE(stream) << file;
        char text[8] = {};
        // The buffer asks for 8 bytes but the file holds the six of "inside".
        EXPECT_EQ(stream->Read(text, sizeof text), 6u) << file;
        EXPECT_EQ(platform::ChangeDirectory(dir), 0) << dir;
    }
    // The last directory set was "C:\a\b\inside", and it is reported in the on-disk case.
    EXPECT_EQ(platform::GetCurrentDirectory(2), "C:\\A\\B\\Inside");

    // Each entry point, whether resolving, opening, changing directory or listing, must refuse
    // both escaping links with code 5.
    for (const char* dir : {"C:\\A\\B\\Up\\tmp", "C:\\A\\B\\ToD"}) {
        const std::string file = std::string(dir) + "\\x\\secret.txt";
        uint16_t error = 0;
        EXPECT_FALSE(ResolvePath(file, &error)) << file;
        EXPECT_EQ(error, 5) << file;
        EXPECT_FALSE(platform::Stream::Open(std::string(dir) + "\\secret.txt", "rb", &error));
        EXPECT_EQ(error, 5) << dir;
        EXPECT_EQ(platform::ChangeDirectory(dir), 5) << dir;
        platform::DirectorySearch search;
        platform::FindEntry entry;
        EXPECT_EQ(search.First(std::string(dir) + "\\*.*", 0x10, entry), 5) << dir;
    }

    // A new name: the lookup has read its directory and says so; opening it
    // for reading fails without another look, writing creates it.
    auto fresh = ResolvePath("C:\\A\\B\\Inside\\New.txt");
    ASSERT_TRUE(fresh);
    // lastMissing records that the final component was not in the directory read during
    // resolution.
    EXPECT_TRUE(fresh->lastMissing);
    uint16_t error = 0;
    // Opening for reading trusts that flag and fails with code 2.
    EXPECT_FALSE(platform::Stream::OpenResolved(*fresh, "rb", &error));
    EXPECT_EQ(error, 2);
    auto made = platform::Stream::OpenResolved(*fresh, "wb", &error);
    ASSERT_TRUE(made);
    // The new file starts empty, and Size reflects the write before Close.
    EXPECT_EQ(made->Size(), 0);
    EXPECT_EQ(made->Write("12345", 5), 5u);
    EXPECT_EQ(made->Size(), 5);
    EXPECT_EQ(made->Close(), 0);
    // Reading through the host confirms the file landed in the real Inside folder under the name
    // as given.
    EXPECT_EQ(kwtest::ReadHostFile(c("A/B/Inside/New.txt")), "12345");
}
