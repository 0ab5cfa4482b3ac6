// Case-insensitive lookups in folders small enough to scan and large enough to
// index: the answers must be the same, whoever changed the folder last.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>

#include "platform/directory.h"
#include "platform/drives.h"
#include "platform/replacement.h"
#include "platform/stream.h"
#include "support/host_files.h"
#include "support/temp_drives.h"

namespace {

using platform::ResolvePath;

struct Shape {
    const char* folder;  // DOS path below C:\ (depth changes the lookup taken)
    int files;           // filler files besides the names under test
};

class NameLookup : public ::testing::TestWithParam<Shape> {
  protected:
    void SetUp() override {
        folder_ = GetParam().folder;
        hostFolder_ = drives_.HostPath('C', folder_);
        kwtest::MakeHostDirs(hostFolder_);
        for (int i = 0; i < GetParam().files; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "/Filler%04d.txt", i);
            kwtest::WriteHostFile(hostFolder_ + name, "f");
        }
    }

    std::string Dos(const char* name) const { return "C:\\" + folder_ + "\\" + name; }
    std::string Host(const char* name) const { return hostFolder_ + "/" + name; }

    // The name the lookup of dosName settles on, as it reports it.
    std::string Found(const char* dosName) const {
        const auto resolved = ResolvePath(Dos(dosName));
        if (!resolved) return "(unresolved)";
        return resolved->dos.substr(resolved->dos.rfind('\\') + 1);
    }

    // A change by another writer is seen once it falls in a later tick of the
    // change-time clock than the library's own last change (immediately where
    // the kernel gives change times finer than its tick).
    void WaitForNextChangeTick() const {
        struct stat st {};
        ASSERT_EQ(::stat(hostFolder_.c_str(), &st), 0);
        for (int i = 0; i < 1000; ++i) {
            timespec now{};
            ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
            if (now.tv_sec > st.st_ctim.tv_sec ||
                (now.tv_sec == st.st_ctim.tv_sec && now.tv_nsec > st.st_ctim.tv_nsec))
                return;
            ::usleep(1000);
        }
    }

    kwtest::TempDrives drives_{'C'};
    std::string folder_;
    std::string hostFolder_;
};

TEST_P(NameLookup, FollowsTheLibrarysOwnChanges) {
    kwtest::WriteHostFile(Host("Report.Doc"), "r");
    EXPECT_EQ(Found("REPORT.DOC"), "Report.Doc");
    EXPECT_EQ(Found("NEW.TXT"), "NEW.TXT");  // missing: keeps the case given

    ASSERT_TRUE(platform::Stream::Open(Dos("New.txt"), "wb"));
    EXPECT_EQ(Found("NEW.TXT"), "New.txt");
    ASSERT_EQ(platform::MakeDirectory(Dos("Sub")), platform::DosError::kNone);
    EXPECT_EQ(Found("sub"), "Sub");

    ASSERT_EQ(platform::DeleteFile(Dos("New.txt")), platform::DosError::kNone);
    const auto gone = ResolvePath(Dos("NEW.TXT"));
    ASSERT_TRUE(gone);
    EXPECT_EQ(gone->host, Host("NEW.TXT"));
    ASSERT_EQ(platform::RemoveDirectory(Dos("Sub")), platform::DosError::kNone);
    EXPECT_EQ(Found("sub"), "sub");
}

// A copy written under a temporary name and renamed into place: the lookup
// finds it under its final name at once, new or replacing an older one.
TEST_P(NameLookup, FollowsReplacementsRenamedIntoPlace) {
    for (int i = 0; i < 2; ++i) EXPECT_EQ(Found("COPY.TXT"), "COPY.TXT");
    for (int round = 0; round < 2; ++round) {
        const auto target = ResolvePath(Dos(round == 0 ? "Copy.txt" : "COPY.TXT"));
        ASSERT_TRUE(target);
        auto replacement = platform::Replacement::Begin(*target);
        ASSERT_TRUE(replacement);
        ASSERT_EQ(replacement->Commit(0644), platform::DosError::kNone);
        EXPECT_EQ(Found("COPY.TXT"), "Copy.txt");
        EXPECT_EQ(Found("copy.TXT"), "Copy.txt");
    }
    EXPECT_EQ(Found("OTHER.TXT"), "OTHER.TXT");
}

TEST_P(NameLookup, SeesChangesMadeByOthers) {
    EXPECT_EQ(Found("OTHER.TXT"), "OTHER.TXT");
    ASSERT_TRUE(platform::Stream::Open(Dos("Mine.txt"), "wb"));

    WaitForNextChangeTick();
    kwtest::WriteHostFile(Host("Other.txt"), "o");
    EXPECT_EQ(Found("OTHER.TXT"), "Other.txt");

    // A temporary file renamed over its final name, as a careful copier does.
    WaitForNextChangeTick();
    kwtest::WriteHostFile(Host("tmp.part"), "t");
    ASSERT_EQ(std::rename(Host("tmp.part").c_str(), Host("Final.txt").c_str()), 0);
    EXPECT_EQ(Found("final.TXT"), "Final.txt");

    // Removed behind the library's back: the lookup no longer finds it, even
    // where nothing else in the folder changed since it was seen.
    WaitForNextChangeTick();
    ASSERT_EQ(::unlink(Host("Other.txt").c_str()), 0);
    const auto gone = ResolvePath(Dos("OTHER.TXT"));
    ASSERT_TRUE(gone);
    EXPECT_EQ(gone->host, Host("OTHER.TXT"));
}

// Descriptors of this process that lead into the folder.
int OpenDescriptorsBelow(const std::string& folder) {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        const auto target = std::filesystem::read_symlink(entry.path(), error);
        if (!error && target.string().rfind(folder, 0) == 0) ++count;
    }
    return count;
}

// A host that calls once per file holds the drive handles: what the end of
// each call would forget is kept, and others' changes are seen all the same.
TEST_P(NameLookup, AHoldKeepsLookupsAcrossCallsAndStillSeesOthers) {
    {
        const platform::DriveHandleHold hold;
        EXPECT_EQ(Found("OTHER.TXT"), "OTHER.TXT");
        ASSERT_TRUE(platform::Stream::Open(Dos("Mine.txt"), "wb"));
        platform::ReleaseDriveHandles();  // the end of one call
        EXPECT_GT(OpenDescriptorsBelow(drives_.Base()), 0);
        EXPECT_EQ(Found("MINE.TXT"), "Mine.txt");

        WaitForNextChangeTick();
        kwtest::WriteHostFile(Host("Other.txt"), "o");
        platform::ReleaseDriveHandles();
        EXPECT_EQ(Found("OTHER.TXT"), "Other.txt");
    }
    EXPECT_EQ(OpenDescriptorsBelow(drives_.Base()), 0);
}

TEST_P(NameLookup, SeveralCaseVariantsResolveToTheSmallestLeft) {
    kwtest::WriteHostFile(Host("vAR.txt"), "1");
    kwtest::WriteHostFile(Host("Var.txt"), "2");
    EXPECT_EQ(Found("VAR.TXT"), "Var.txt");
    ASSERT_EQ(platform::DeleteFile(Dos("Var.txt")), platform::DosError::kNone);
    EXPECT_EQ(Found("VAR.TXT"), "vAR.txt");
    WaitForNextChangeTick();
    kwtest::WriteHostFile(Host("VAr.txt"), "3");
    EXPECT_EQ(Found("VAR.TXT"), "VAr.txt");
}

// Folders of a few names are scanned per lookup, folders of hundreds
// indexed; two and three components below the root take different lookups.
std::string ShapeName(const ::testing::TestParamInfo<Shape>& shape) {
    std::string name = shape.param.folder;
    name.erase(std::remove(name.begin(), name.end(), '\\'), name.end());
    return name;
}

INSTANTIATE_TEST_SUITE_P(Shapes, NameLookup,
                         ::testing::Values(Shape{"Small", 3}, Shape{"Large", 400},
                                           Shape{"Deep\\Small", 3}, Shape{"Deep\\Large", 400}),
                         ShapeName);

}  // namespace
