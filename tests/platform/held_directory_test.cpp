// Comparing files through held directories: equal and unequal bytes across
// blocks, the listed size as a bound, and names that are no regular file.
#include "platform/held_directory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/host_files.h"
#include "support/temp_drives.h"

namespace {

class HeldDirectoryTest : public testing::Test {
  protected:
    void Write(const char* relative, const std::string& bytes) {
        kwtest::WriteHostFile(drives_.HostPath('C', relative), bytes);
    }
    std::unique_ptr<platform::HeldDirectory> Held(const char* path) {
        auto held = platform::HeldDirectory::Open(path);
        EXPECT_NE(held, nullptr) << path;
        return held;
    }

    kwtest::TempDrives drives_{'C'};
};

TEST_F(HeldDirectoryTest, ComparesBytesUpToTheListedSize) {
    const std::string large = kwtest::Pattern(100000, 3);
    std::string changed = large;
    changed[70000] ^= 1;
    Write("A/SAME.BIN", large);
    Write("B/same.bin", large);
    Write("A/EDIT.BIN", large);
    Write("B/EDIT.BIN", changed);
    Write("A/EMPTY", "");
    Write("B/EMPTY", "");
    kwtest::MakeHostDirs(drives_.HostPath('C', "A/SUB"));
    kwtest::MakeHostDirs(drives_.HostPath('C', "B/SUB"));
    const auto a = Held("C:\\A");
    const auto b = Held("C:\\B");
    ASSERT_TRUE(a && b);

    EXPECT_TRUE(a->SameContents("SAME.BIN", *b, "same.bin", large.size()));
    EXPECT_FALSE(a->SameContents("EDIT.BIN", *b, "EDIT.BIN", large.size()));
    EXPECT_TRUE(a->SameContents("EMPTY", *b, "EMPTY", 0));
    // Longer or shorter than listed: not known to be the same.
    EXPECT_FALSE(a->SameContents("SAME.BIN", *b, "same.bin", large.size() - 1));
    EXPECT_FALSE(a->SameContents("SAME.BIN", *b, "same.bin", large.size() + 1));
    // Missing names and directories are never the same.
    EXPECT_FALSE(a->SameContents("NONE", *b, "same.bin", large.size()));
    EXPECT_FALSE(a->SameContents("SUB", *b, "SUB", 0));
    EXPECT_EQ(platform::HeldDirectory::Open("C:\\NOWHERE"), nullptr);
}

#ifndef _WIN32
TEST_F(HeldDirectoryTest, LinksAreNeverRead) {
    Write("A/REAL.TXT", "text");
    Write("B/REAL.TXT", "text");
    std::filesystem::create_symlink("REAL.TXT", drives_.HostPath('C', "A/LINK.TXT"));
    const auto a = Held("C:\\A");
    const auto b = Held("C:\\B");
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(a->SameContents("REAL.TXT", *b, "REAL.TXT", 4));
    EXPECT_FALSE(a->SameContents("LINK.TXT", *b, "REAL.TXT", 4));
}
#endif

}  // namespace
