// The DOS model on Windows where it differs from POSIX on purpose: the drives,
// attribute bits and name case are the system's own. (The POSIX tests in
// tests/platform say what that side does instead.)
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/attributes.h"
#include "platform/directory.h"
#include "platform/drives.h"
#include "platform/host_path.h"
#include "platform/name_case.h"
#include "platform/packed_date.h"
#include "platform/process.h"
#include "platform/replacement.h"
#include "platform/stream.h"
#include "support/host_files.h"

// After the platform's headers, whose function names it would rename.
#include <windows.h>
#undef GetCurrentDirectory
#undef DeleteFile
#undef RemoveDirectory

namespace {

constexpr int kT = 'T' - 'A';

// Host paths: each drive and share is a root; '/' is read as '\'; names below
// a folder compare without case, as the system's file systems do.
TEST(WindowsHostPath, RootsAreDrivesAndSharesAndFullFormsUseBackslash) {
    EXPECT_EQ(platform::HostSeparator(), '\\');
    EXPECT_TRUE(platform::IsAbsoluteHostPath("C:\\"));
    EXPECT_TRUE(platform::IsAbsoluteHostPath("\\\\server\\share\\x"));
    EXPECT_FALSE(platform::IsAbsoluteHostPath("C:x"));
    EXPECT_FALSE(platform::IsAbsoluteHostPath("\\x"));
    EXPECT_TRUE(platform::IsHostRoot("T:\\"));
    EXPECT_FALSE(platform::IsHostRoot("T:\\A"));
    EXPECT_EQ(platform::HostParent("T:\\A"), "T:\\");
    EXPECT_EQ(platform::HostParent("T:\\"), "T:\\");
    EXPECT_EQ(platform::HostParent("T:\\A\\B"), "T:\\A");
    EXPECT_EQ(platform::HostParent("\\\\srv\\share\\A"), "\\\\srv\\share\\");
    EXPECT_EQ(platform::HostBaseName("T:\\A\\B.TXT"), "B.TXT");
    EXPECT_EQ(platform::HostJoin("T:\\", "A"), "T:\\A");
    EXPECT_EQ(platform::HostJoin("T:\\A", "B"), "T:\\A\\B");
    EXPECT_TRUE(platform::HostPathLiesBelow("T:\\Work\\Sub", "t:\\WORK"));
    EXPECT_TRUE(platform::HostPathLiesBelow("T:\\A", "T:\\"));
    EXPECT_FALSE(platform::HostPathLiesBelow("T:\\WorkX", "T:\\Work"));
    EXPECT_FALSE(platform::HostPathLiesBelow("T:\\Work", "T:\\Work"));
    EXPECT_EQ(platform::HostFullForm("T:/a/./b/../c/"), "T:\\a\\c");
    EXPECT_EQ(platform::HostFullForm("T:\\..\\.."), "T:\\");
    ::SetCurrentDirectoryA("Z:\\");
    EXPECT_EQ(platform::HostFullForm("x\\y"), "Z:\\x\\y");
}

class WindowsPlatform : public testing::Test {
  protected:
    void SetUp() override {
        dir_ = kwtest::MakeHostTempDir("kwplatform");
        ASSERT_EQ(dir_.substr(0, 3), "T:\\") << "drive T: is not mapped (scripts/wine-run maps it)";
    }
    void TearDown() override {
        ::SetCurrentDirectoryA("Z:\\");
        kwtest::RemoveHostTree(dir_);
    }
    std::string dir_;
};

TEST_F(WindowsPlatform, DrivesAreTheSystemsAndKeepTheirOwnCurrentDirectories) {
    EXPECT_TRUE(platform::IsDriveMapped(kT));
    EXPECT_FALSE(platform::IsDriveMapped('Q' - 'A'));
    EXPECT_EQ(platform::GetDriveTable().roots[kT], "T:\\");
    std::string why;
    EXPECT_FALSE(platform::ParseDriveTable("C=C:\\office", &why));
    EXPECT_FALSE(why.empty());

    kwtest::MakeHostDirs(dir_ + "\\Sub");
    ASSERT_TRUE(platform::SelectDrive('Z' - 'A'));
    // Like DOS chdir: T:'s directory changes, the current drive does not.
    EXPECT_EQ(platform::ChangeDirectory(dir_ + "\\SUB"), platform::DosError::kNone);
    EXPECT_EQ(platform::GetCurrentDrive(), 'Z' - 'A');
    EXPECT_EQ(platform::GetCurrentDirectory(kT), dir_ + "\\Sub");  // the case on disk
    EXPECT_EQ(platform::FullPath("T:X.TXT"), dir_ + "\\Sub\\X.TXT");
    ASSERT_TRUE(platform::SelectDrive(kT));
    EXPECT_EQ(platform::GetCurrentDrive(), kT);
    EXPECT_EQ(platform::GetCurrentDirectory(kT), dir_ + "\\Sub");
    // The directory current on a drive cannot be removed.
    EXPECT_EQ(platform::RemoveDirectory(dir_ + "\\Sub"), platform::DosError::kCurrentDirectory);
    ASSERT_TRUE(platform::SelectDrive('Z' - 'A'));
    EXPECT_EQ(platform::GetCurrentDirectory(kT), dir_ + "\\Sub");
    EXPECT_EQ(platform::ChangeDirectory("T:\\"), platform::DosError::kNone);
    EXPECT_EQ(platform::RemoveDirectory(dir_ + "\\Sub"), platform::DosError::kNone);
}

TEST_F(WindowsPlatform, NamesResolveToTheCaseTheFolderLists) {
    kwtest::WriteHostFile(dir_ + "\\Folder\\Report.Doc", "x");
    const std::optional<platform::ResolvedPath> found =
        platform::ResolvePath(dir_ + "\\FOLDER\\report.doc");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->dos, dir_ + "\\Folder\\Report.Doc");
    EXPECT_FALSE(found->lastMissing);
    EXPECT_TRUE(platform::ListedExactly(*found));
    // The file system folds case: one entry, whatever the spelling.
    EXPECT_EQ(platform::NamesAlikeInCase(*found), std::vector<std::string>{"Report.Doc"});

    const std::optional<platform::ResolvedPath> missing =
        platform::ResolvePath(dir_ + "\\folder\\New.TXT");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->dos, dir_ + "\\Folder\\New.TXT");
    EXPECT_TRUE(missing->lastMissing);
    platform::DosError error = platform::DosError::kNone;
    EXPECT_FALSE(platform::ResolvePath("Q:\\X", &error));
    EXPECT_EQ(error, platform::DosError::kInvalidDrive);
}

TEST_F(WindowsPlatform, AttributesAreTheRealBits) {
    const std::string file = dir_ + "\\A.TXT";
    kwtest::WriteHostFile(file, "x");
    // Set and read back: read-only, hidden, system and archive, as stored.
    EXPECT_EQ(platform::SetAttributes(file, 0x27), platform::DosError::kNone);
    uint8_t attributes = 0;
    EXPECT_EQ(platform::GetAttributes(file, attributes), platform::DosError::kNone);
    EXPECT_EQ(attributes, 0x27);
    EXPECT_EQ(::GetFileAttributesA(file.c_str()) & 0x27u, 0x27u);

    // DOS's refusals hold: read-only cannot be opened for writing or deleted.
    platform::DosError error = platform::DosError::kNone;
    EXPECT_EQ(platform::Stream::Open(file, "r+b", &error), nullptr);
    EXPECT_EQ(error, platform::DosError::kAccessDenied);
    EXPECT_EQ(platform::DeleteFile(file), platform::DosError::kAccessDenied);
    // A hidden or system entry needs its bit in the search filter.
    kwtest::WriteHostFile(dir_ + "\\H.TXT", "x");
    EXPECT_EQ(platform::SetAttributes(dir_ + "\\H.TXT", 0x02), platform::DosError::kNone);
    kwtest::MakeHostDirs(dir_ + "\\D");
    platform::DirectorySearch search;
    platform::FindEntry entry;
    std::vector<std::string> names;
    for (platform::DosError r = search.First(dir_ + "\\*.*", 0x10, entry);
         r == platform::DosError::kNone; r = search.Next(entry))
        names.push_back(entry.name);
    EXPECT_EQ(names, (std::vector<std::string>{".", "..", "D"}));
    names.clear();
    for (platform::DosError r = search.First(dir_ + "\\*.*", 0x16, entry);
         r == platform::DosError::kNone; r = search.Next(entry))
        names.push_back(entry.name);
    EXPECT_EQ(names, (std::vector<std::string>{".", "..", "A.TXT", "D", "H.TXT"}));

    EXPECT_EQ(platform::SetAttributes(file, 0), platform::DosError::kNone);
    EXPECT_EQ(platform::GetAttributes(file, attributes), platform::DosError::kNone);
    EXPECT_EQ(attributes & 0x07, 0);  // (Wine shows every file with the archive bit)
    EXPECT_EQ(platform::DeleteFile(file), platform::DosError::kNone);
}

TEST_F(WindowsPlatform, PackedDatesComeFromTheFileTimes) {
    const kwtest::ScopedTimeZone utc("UTC");
    const std::string file = dir_ + "\\S.TXT";
    kwtest::WriteHostFile(file, "x");
    kwtest::SetHostMtime(file, 981173107);  // 2001-02-03 04:05:07 UTC: odd seconds round down
    platform::DirectorySearch search;
    platform::FindEntry entry;
    ASSERT_EQ(search.First(file, 0, entry), platform::DosError::kNone);
    EXPECT_EQ(entry.stamp.date, platform::MakePackedDate(2001, 2, 3));
    EXPECT_EQ(entry.stamp.time, platform::MakePackedTime(4, 5, 6));
    EXPECT_EQ(entry.size, 1u);

    // File times hold tenths of microseconds: they count down to the second,
    // never up into the next one, in a search and on an open stream alike.
    const int64_t lastStep = (int64_t{946684799} * 10000000 + 9999999) + 116444736000000000;
    const FILETIME late{static_cast<DWORD>(lastStep), static_cast<DWORD>(lastStep >> 32)};
    const HANDLE handle = ::CreateFileA(file.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ,
                                        nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(::SetFileTime(handle, nullptr, nullptr, &late));
    ::CloseHandle(handle);
    const platform::PackedDateTime lastEvenSecond{platform::MakePackedDate(1999, 12, 31),
                                                  platform::MakePackedTime(23, 59, 58)};
    ASSERT_EQ(search.First(file, 0, entry), platform::DosError::kNone);
    EXPECT_EQ(entry.stamp, lastEvenSecond);
    std::unique_ptr<platform::Stream> reading = platform::Stream::Open(file, "rb");
    ASSERT_NE(reading, nullptr);
    platform::PackedDateTime stamp{};
    EXPECT_EQ(reading->GetDateTime(stamp), platform::DosError::kNone);
    EXPECT_EQ(stamp, lastEvenSecond);
    reading.reset();

    // Set through a stream, it is the file's last-write time.
    std::unique_ptr<platform::Stream> stream = platform::Stream::Open(file, "r+b");
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->SetDateTime(
                  {platform::MakePackedDate(1999, 12, 31), platform::MakePackedTime(23, 59, 58)}),
              platform::DosError::kNone);
    EXPECT_EQ(stream->Close(), platform::DosError::kNone);
    EXPECT_EQ(kwtest::GetHostMtime(file), 946684798);
}

TEST_F(WindowsPlatform, TextStreamsTranslateLineEnds) {
    const std::string file = dir_ + "\\T.TXT";
    std::unique_ptr<platform::Stream> out = platform::Stream::Open(file, "wt");
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->Write("a\nb\n", 4), 4u);
    EXPECT_EQ(out->Close(), platform::DosError::kNone);
    EXPECT_EQ(kwtest::ReadHostFile(file), "a\r\nb\r\n");
    kwtest::WriteHostFile(file, std::string("x\r\ny\x1Az"));
    std::unique_ptr<platform::Stream> in = platform::Stream::Open(file, "rt");
    ASSERT_NE(in, nullptr);
    char buffer[16] = {};
    EXPECT_EQ(in->Read(buffer, sizeof buffer), 3u);
    EXPECT_EQ(std::string(buffer, 3), "x\ny");
    EXPECT_TRUE(in->AtEnd());
}

TEST_F(WindowsPlatform, AReplacementTakesTheTargetsPlaceOnlyOnCommit) {
    const std::string target = dir_ + "\\R.TXT";
    kwtest::WriteHostFile(target, "old");
    const std::optional<platform::ResolvedPath> resolved = platform::ResolvePath(target);
    ASSERT_TRUE(resolved);
    {
        std::unique_ptr<platform::Replacement> dropped = platform::Replacement::Begin(*resolved);
        ASSERT_NE(dropped, nullptr);
        dropped->File().Write("new", 3);
    }
    EXPECT_EQ(kwtest::ReadHostFile(target), "old");
    std::unique_ptr<platform::Replacement> kept = platform::Replacement::Begin(*resolved);
    ASSERT_NE(kept, nullptr);
    kept->File().Write("new", 3);
    EXPECT_EQ(kept->Commit(0), platform::DosError::kNone);
    EXPECT_EQ(kwtest::ReadHostFile(target), "new");
    // Nothing hidden left beside it, and the copy is no hidden file.
    EXPECT_EQ(::GetFileAttributesA(target.c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
    WIN32_FIND_DATAA found;
    const HANDLE all = ::FindFirstFileA((dir_ + "\\~KW*").c_str(), &found);
    EXPECT_EQ(all, INVALID_HANDLE_VALUE);
    if (all != INVALID_HANDLE_VALUE) ::FindClose(all);
}

// One child per object, as on POSIX: a second start is refused while the first
// runs, and allowed again once it has been waited for.
TEST_F(WindowsPlatform, AChildProcessRefusesASecondStartUntilWaitedFor) {
    // The installer waits until "go" exists, so the first child is still running.
    const std::string go = dir_ + "\\go";
    ::SetEnvironmentVariableA("KW_INSTALLER_RECORD", (dir_ + "\\record.txt").c_str());
    ::SetEnvironmentVariableA("KW_INSTALLER_WAIT", go.c_str());
    ::SetEnvironmentVariableA("KW_INSTALLER_EXIT", "3");
    platform::QuitWatch watch;
    platform::ChildProcess child(watch);
    ASSERT_EQ(child.Start(FAKE_INSTALLER_PATH, {}), platform::DosError::kNone);
    EXPECT_EQ(child.Start(FAKE_INSTALLER_PATH, {}), platform::DosError::kGeneralFailure);
    kwtest::WriteHostFile(go, "");
    const platform::ChildProcess::WaitResult first = child.Wait();
    EXPECT_EQ(first.end, platform::ChildProcess::WaitEnd::kExited);
    EXPECT_EQ(first.code, 3);
    ASSERT_EQ(child.Start(FAKE_INSTALLER_PATH, {}), platform::DosError::kNone);
    EXPECT_EQ(child.Wait().code, 3);
    ::SetEnvironmentVariableA("KW_INSTALLER_WAIT", nullptr);
}

}  // namespace
