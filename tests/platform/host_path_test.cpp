// Host-path text helpers and the mapping of standard system errors.
#include "platform/host_path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <system_error>

#include "platform/dos_error.h"

namespace {

// The rows pin the edge cases: the parent of a one-component path and of the root itself is "/",
// and joining onto "/" adds no second separator, so "/" and "b" give "/b" rather than "//b". The
// empty string does not count as absolute.
TEST(HostPath, ParentBaseNameAndJoin) {
    EXPECT_EQ(platform::HostParent("/a/b/c"), "/a/b");
    EXPECT_EQ(platform::HostParent("/a"), "/");
    EXPECT_EQ(platform::HostParent("/"), "/");
    EXPECT_EQ(platform::HostBaseName("/a/b.txt"), "b.txt");
    EXPECT_EQ(platform::HostJoin("/a", "b"), "/a/b");
    EXPECT_EQ(platform::HostJoin("/", "b"), "/b");
    EXPECT_TRUE(platform::IsAbsoluteHostPath("/x"));
    EXPECT_FALSE(platform::IsAbsoluteHostPath("x/y"));
    EXPECT_FALSE(platform::IsAbsoluteHostPath(""));
}

// Each row pairs an inner and an outer path with the expected answer. The relation is strict and
// works on whole components: a path is not below itself, and "/ab" is not below "/a" even though
// its text begins with "/a".
TEST(HostPath, LiesBelowComparesWholeComponents) {
    const struct {
        const char* inner;
        const char* outer;
        bool below;
    } cases[] = {
        {"/a/b", "/a", true}, {"/a", "/a", false},      {"/ab", "/a", false},  {"/a", "/", true},
        {"/", "/", false},    {"/a/b/c", "/a/b", true}, {"/a", "/a/b", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::HostPathLiesBelow(c.inner, c.outer), c.below)
            << c.inner << " below " << c.outer;
    }
}

// The expectations show the normalisation rules. Repeated separators, "." and a trailing separator
// vanish, and ".." above the root is dropped rather than failing. Backslashes become "/", and a
// relative name is joined onto the process's current directory.
TEST(HostPath, FullFormNormalisesAndStaysAtTheRoot) {
    EXPECT_EQ(platform::HostFullForm("/a//b/./c/"), "/a/b/c");
    EXPECT_EQ(platform::HostFullForm("/a/b/../c"), "/a/c");
    EXPECT_EQ(platform::HostFullForm("/../../x"), "/x");
    EXPECT_EQ(platform::HostFullForm("\\a\\b"), "/a/b");
    EXPECT_EQ(platform::HostFullForm("/"), "/");
    // The current directory is read at run time, so the expectation for the relative name holds
    // wherever the test is started.
    const std::string here = std::filesystem::current_path().string();
    EXPECT_EQ(platform::HostFullForm("x"), platform::HostJoin(here, "x"));
}

// The timed_out row shows that an error without its own DOS entry falls back to the
// general-failure number.
TEST(DosErrorOf, StandardErrorsGetTheirDosNumbers) {
    const struct {
        std::errc error;
        uint16_t dos;
    } cases[] = {
        {std::errc::no_such_file_or_directory, platform::kDosFileNotFound},
        {std::errc::not_a_directory, platform::kDosPathNotFound},
        {std::errc::permission_denied, platform::kDosAccessDenied},
        {std::errc::no_space_on_device, platform::kDosDiskFull},
        {std::errc::file_exists, platform::kDosFileExists},
        {std::errc::read_only_file_system, platform::kDosWriteProtect},
        {std::errc::timed_out, platform::kDosGeneralFailure},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::DosErrorOf(std::make_error_code(c.error)), c.dos);
    }
    // A default-constructed error_code holds no error, and it must map to 0 rather than to any
    // failure number.
    EXPECT_EQ(platform::DosErrorOf(std::error_code()), 0);
    // What std::filesystem reports for a missing file maps the same way.
    std::error_code missing;
    // The non-throwing constructor leaves the failure in missing. This checks the code
    // std::filesystem itself produces, not only one built with make_error_code.
    std::filesystem::directory_iterator none("/nonexistent-dir-for-host-path-test", missing);
    EXPECT_EQ(platform::DosErrorOf(missing), platform::kDosFileNotFound);
}

}  // namespace
