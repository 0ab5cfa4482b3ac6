/*
 * Checks the private temporary file helpers with TMPDIR pointed at a scratch folder.
 * CreatePrivateTempFile is expected to make an empty file named prefix, four upper-case hex digits
 * and ".TMP" inside a new owner-only folder under TMPDIR, a different folder on each call.
 * RemoveTempDirectoryIfEmpty must remove that folder only once nothing is left in it. A TMPDIR
 * that does not exist must give file not found and an empty path.
 */
#include "platform/temp_files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/host_files.h"

namespace {

namespace fs = std::filesystem;

class ScopedTmpdir {
  public:
    explicit ScopedTmpdir(const std::string& value) {
        // An earlier TMPDIR set to an empty string is also left unset on restore, since previous_
        // stays empty.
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
    kwtest::HostScratchDir shared;
    // The trailing slash checks that the made path still has the scratch folder, spelled without
    // it, as its grandparent.
    ScopedTmpdir tmpdir(shared.Path() + "/");

    std::string first;
    std::string second;
    ASSERT_EQ(platform::CreatePrivateTempFile("INS", first), platform::DosError::kNone);
    ASSERT_EQ(platform::CreatePrivateTempFile("INS", second), platform::DosError::kNone);

    // <shared>/<private folder>/INSxxxx.TMP, xxxx four upper-case hex digits.
    const fs::path made(first);
    EXPECT_EQ(made.parent_path().parent_path(), fs::path(shared.Path())) << first;
    const std::string name = made.filename().string();
    // 3 prefix letters + 4 hex digits + ".TMP" = 11 characters.
    ASSERT_EQ(name.size(), 11u) << first;
    EXPECT_EQ(name.substr(0, 3), "INS");
    EXPECT_EQ(name.substr(7), ".TMP");
    for (char c : name.substr(3, 4)) {
        EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')) << first;
    }
    EXPECT_NE(fs::path(first).parent_path(), fs::path(second).parent_path());
    EXPECT_EQ(fs::file_size(first), 0u);
    EXPECT_EQ(fs::status(fs::path(first).parent_path()).permissions() & fs::perms::all,
              fs::perms::owner_all);

    // The directory goes only once it is empty again.
    kwtest::WriteHostFile(fs::path(first).replace_filename("QRZ3D.DLL").string(), "lib");
    fs::remove(first);
    // The folder still holds QRZ3D.DLL, so it must be kept and false returned.
    EXPECT_FALSE(platform::RemoveTempDirectoryIfEmpty(first));
    fs::remove(fs::path(first).replace_filename("QRZ3D.DLL"));
    EXPECT_TRUE(platform::RemoveTempDirectoryIfEmpty(first));
    fs::remove(second);
    EXPECT_TRUE(platform::RemoveTempDirectoryIfEmpty(second));
    EXPECT_TRUE(fs::is_empty(shared.Path()));
}

TEST(PrivateTempFile, UnusableTempFolderIsReported) {
    kwtest::HostScratchDir shared;
    // TMPDIR names a folder that was never made.
    ScopedTmpdir tmpdir(shared / "missing");
    std::string path = "stale";
    EXPECT_EQ(platform::CreatePrivateTempFile("INS", path),
              platform::DosError::kFileNotFound);  // file not found
    // The "stale" value must be cleared on failure.
    EXPECT_TRUE(path.empty());
}

}  // namespace
