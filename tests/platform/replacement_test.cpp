// Replacement: a file written beside its target takes the target's place
// only on commit; dropped, it leaves the target exactly as it was.
#include "platform/replacement.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dos_error.h"
#include "platform/name_case.h"
#include "platform/packed_date.h"
#include "support/host_files.h"
#include "support/temp_drives.h"

namespace {

using kwtest::ReadHostFile;

class ReplacementTest : public ::testing::Test {
  protected:
    std::string C(std::string_view relative) const { return drives_.HostPath('C', relative); }
    platform::ResolvedPath Resolve(std::string_view path) {
        auto resolved = platform::ResolvePath(path);
        EXPECT_TRUE(resolved.has_value()) << path;
        return resolved.value_or(platform::ResolvedPath{});
    }
    // Every name in the folder, temporary files included.
    std::vector<std::string> Names(const std::string& folder) {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // Writes bytes into a new replacement of path; commits when asked.
    platform::DosError Replace(std::string_view path, std::string_view bytes, bool commit,
                               uint32_t rights = 0644) {
        platform::DosError error = platform::DosError::kGeneralFailure;
        auto replacement = platform::Replacement::Begin(Resolve(path), &error);
        if (!replacement) return error;
        EXPECT_EQ(replacement->File().WriteDirect(bytes.data(), bytes.size()),
                  static_cast<int64_t>(bytes.size()));
        return commit ? replacement->Commit(rights) : platform::DosError::kNone;
    }
    kwtest::TempDrives drives_{'C'};
};

TEST_F(ReplacementTest, CommitReplacesDropLeavesTheTargetAsItWas) {
    kwtest::WriteHostFile(C("A.TXT"), "old");
    ASSERT_EQ(Replace("C:\\A.TXT", "dropped", false), platform::DosError::kNone);
    EXPECT_EQ(ReadHostFile(C("A.TXT")), "old");
    EXPECT_EQ(Names(drives_.Host('C')), std::vector<std::string>{"A.TXT"});

    ASSERT_EQ(Replace("C:\\A.TXT", "new", true, 0640), platform::DosError::kNone);
    EXPECT_EQ(ReadHostFile(C("A.TXT")), "new");
    struct stat st {};
    ASSERT_EQ(::stat(C("A.TXT").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(Names(drives_.Host('C')), std::vector<std::string>{"A.TXT"});

    ASSERT_EQ(Replace("C:\\NEW.TXT", "made", true), platform::DosError::kNone);
    EXPECT_EQ(ReadHostFile(C("NEW.TXT")), "made");
}

// The stamp given to the new file is the one the target has after the
// rename, whether or not the file system is one that needs it set again.
TEST_F(ReplacementTest, CommitKeepsTheStampGiven) {
    const platform::PackedDateTime stamp = platform::PackTime(946729800);  // 2000-01-01
    for (const char* path : {"C:\\STAMPED.TXT", "C:\\STAMPED.TXT"}) {      // new, then replaced
        auto replacement = platform::Replacement::Begin(Resolve(path));
        ASSERT_TRUE(replacement);
        ASSERT_EQ(replacement->File().WriteDirect("x", 1), 1);
        ASSERT_EQ(replacement->File().SetDateTime(stamp), platform::DosError::kNone);
        ASSERT_EQ(replacement->Commit(0644), platform::DosError::kNone);
        struct stat st {};
        ASSERT_EQ(::stat(C("STAMPED.TXT").c_str(), &st), 0);
        const platform::PackedDateTime kept = platform::PackTime(st.st_mtime);
        EXPECT_EQ(kept.date, stamp.date);
        EXPECT_EQ(kept.time, stamp.time);
    }
}

TEST_F(ReplacementTest, RefusesWhatDosWouldNotWrite) {
    kwtest::WriteHostFile(C("RO.TXT"), "keep");
    kwtest::SetHostWritable(C("RO.TXT"), false);
    EXPECT_EQ(Replace("C:\\RO.TXT", "x", true), platform::DosError::kAccessDenied);
    EXPECT_EQ(ReadHostFile(C("RO.TXT")), "keep");
    kwtest::MakeHostDirs(C("DIR"));
    EXPECT_EQ(Replace("C:\\DIR", "x", true), platform::DosError::kAccessDenied);
    EXPECT_EQ(Replace("C:\\NODIR\\A.TXT", "x", true), platform::DosError::kPathNotFound);
}

// A link inside the drive is written through, as an ordinary write would be:
// the link stays a link, the file it leads to gets the new bytes.
TEST_F(ReplacementTest, LinkIsReplacedWhereItLeads) {
    kwtest::WriteHostFile(C("REAL/B.TXT"), "old");
    ASSERT_EQ(::symlink("REAL/B.TXT", C("LINK.TXT").c_str()), 0);
    ASSERT_EQ(Replace("C:\\LINK.TXT", "new", true), platform::DosError::kNone);
    EXPECT_EQ(ReadHostFile(C("REAL/B.TXT")), "new");
    EXPECT_TRUE(std::filesystem::is_symlink(C("LINK.TXT")));

    // One that leads out of the drive is refused, however its path was made.
    const std::string outside = drives_.Base() + "/OUTSIDE.TXT";
    kwtest::WriteHostFile(outside, "not yours");
    ASSERT_EQ(::symlink(outside.c_str(), C("OUT.TXT").c_str()), 0);
    platform::DosError error = platform::DosError::kNone;
    EXPECT_EQ(platform::Replacement::Begin(
                  platform::WithLastName(Resolve("C:\\LINK.TXT"), "OUT.TXT", false), &error),
              nullptr);
    EXPECT_EQ(error, platform::DosError::kAccessDenied);
    EXPECT_EQ(ReadHostFile(outside), "not yours");
}

// Where the folder holds the name only in another case, the commit must not
// go ahead on a file system that would take one for the other; here, where
// case is kept apart, both names live side by side.
TEST_F(ReplacementTest, NameInAnotherCaseIsKeptApart) {
    kwtest::WriteHostFile(C("xt_CONNMARK.h"), "upper");
    auto resolved = Resolve("C:\\xt_connmark.h");
    EXPECT_EQ(platform::LastName(resolved), "xt_CONNMARK.h") << "resolution takes the other case";
    resolved = platform::WithLastName(resolved, "xt_connmark.h", true);
    EXPECT_FALSE(platform::ListedExactly(resolved));
    EXPECT_EQ(platform::NamesAlikeInCase(resolved), std::vector<std::string>{"xt_CONNMARK.h"});
    auto replacement = platform::Replacement::Begin(resolved);
    ASSERT_NE(replacement, nullptr);
    ASSERT_EQ(replacement->File().WriteDirect("lower", 5), 5);
    ASSERT_EQ(replacement->Commit(0644), platform::DosError::kNone);
    EXPECT_EQ(ReadHostFile(C("xt_CONNMARK.h")), "upper");
    EXPECT_EQ(ReadHostFile(C("xt_connmark.h")), "lower");
    EXPECT_TRUE(platform::ListedExactly(resolved));
}

}  // namespace
