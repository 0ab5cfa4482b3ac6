/*
 * Checks the private temp-file helpers against a TMPDIR set just for each test.
 * CreatePrivateTempFile should make an empty file inside a new owner-only folder of its own.
 * RemoveTempDirectoryIfEmpty should take that folder away only once nothing is left in it. An
 * unusable TMPDIR should give a nonzero code and an empty path.
 */
#include "platform/temp_files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>

#include "test_medium.h"

namespace {

namespace fs = std::filesystem;

// Sets TMPDIR for one scope and restores it afterwards; a previously empty value is restored as
// unset.
class ScopedTmpdir {
  public:
    explicit ScopedTmpdir(const std::string& value) {
        if (const char* old = std::getenv("TMPDIR")) previous_ = old;
        setenv("TMPDIR", value.c_str(), 1);
    }
    ~ScopedTmpdir() {
        if (previous_.empty()) {
            unsetenv("TMPDIR");
        } else {
            setenv("TMPDIR", previous_.c_str(), 1);
        }
    }

  private:
    std::string previous_;
};

TEST(PrivateTempFile, LivesAloneInAPrivateDirectory) {
    setuprun_test::ScratchDir shared;
    // The trailing slash checks that the result has no doubled separator, because the regex below
    // allows exactly one slash after the folder.
    ScopedTmpdir tmpdir(shared.Path() + "/");

    std::string first;
    std::string second;
    ASSERT_EQ(platform::CreatePrivateTempFile("INS", first), 0);
    ASSERT_EQ(platform::CreatePrivateTempFile("INS", second), 0);

    // Regex metacharacters in the scratch path are escaped so the path matches literally, followed
    // by one private folder and INS plus four uppercase hex digits and .TMP.
    const std::regex form(
        std::regex_replace(shared.Path(), std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)") +
        "/[^/]+/INS[0-9A-F]{4}\\.TMP");
    EXPECT_TRUE(std::regex_match(first, form)) << first;
    // Each call makes its own folder, not just its own file.
    EXPECT_NE(fs::path(first).parent_path(), fs::path(second).parent_path());
    EXPECT_EQ(fs::file_size(first), 0u);
    // The private folder's mode must be exactly owner read, write and execute, with nothing for
    // group or others.
    EXPECT_EQ(fs::status(fs::path(first).parent_path()).permissions() & fs::perms::all,
              fs::perms::owner_all);

    // The directory goes only once it is empty again.
    setuprun_test::WriteFile(fs::path(first).replace_filename("QRZ3D.DLL"), "lib");
    fs::remove(first);
    // Still false here because QRZ3D.DLL remains beside the removed file.
    EXPECT_FALSE(platform::RemoveTempDirectoryIfEmpty(first));
    fs::remove(fs::path(first).replace_filename("QRZ3D.DLL"));
    EXPECT_TRUE(platform::RemoveTempDirectoryIfEmpty(first));
    fs::remove(second);
    EXPECT_TRUE(platform::RemoveTempDirectoryIfEmpty(second));
    EXPECT_TRUE(setuprun_test::ListDir(shared.Path()).empty());
}

TEST(PrivateTempFile, UnusableTempFolderIsReported) {
    setuprun_test::ScratchDir shared;
    ScopedTmpdir tmpdir(shared / "missing");
    std::string path = "stale";
    // A TMPDIR that does not exist gives code 2, and the output path is cleared, even though it
    // held a value before the call.
    EXPECT_EQ(platform::CreatePrivateTempFile("INS", path), 2);  // file not found
    EXPECT_TRUE(path.empty());
}

}  // namespace
