// Writing through held directories (POSIX): what a name is without following
// it, opens that never wait, creates and renames that never replace what they
// must not, and a folder moved away while held.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/held_directory.h"
#include "support/host_files.h"
#include "support/temp_drives.h"

namespace {

using platform::DosError;
using platform::HeldEntry;
using platform::Links;

// Fixture with a temporary C: drive; Host() gives the host path under C:'s folder so that files
// can be set up and checked directly beside the HeldDirectory calls.
class HeldDirectoryWriteTest : public testing::Test {
  protected:
    std::string Host(const char* relative) const { return drives_.HostPath('C', relative); }

    // Opens a held directory by DOS path and fails the test with the DOS error if Open returns
    // null; callers still check the pointer before use.
    std::unique_ptr<platform::HeldDirectory> Held(const char* path) {
        DosError error = DosError::kNone;
        auto held = platform::HeldDirectory::Open(path, &error);
        EXPECT_NE(held, nullptr) << path << " " << error;
        return held;
    }

    kwtest::TempDrives drives_{'C'};
};

TEST_F(HeldDirectoryWriteTest, NamesAreTakenForWhatTheyAre) {
    kwtest::WriteHostFile(Host("A/FILE.TXT"), "text");
    kwtest::MakeHostDirs(Host("A/SUB"));
    ASSERT_EQ(::symlink("FILE.TXT", Host("A/LINK.TXT").c_str()), 0);
    ASSERT_EQ(::mkfifo(Host("A/PIPE").c_str(), 0600), 0);
    const auto a = Held("C:\\A");
    ASSERT_TRUE(a);

    const struct {
        const char* name;
        HeldEntry::Kind kind;
    } cases[] = {{"FILE.TXT", HeldEntry::Kind::kFile},
                 {"LINK.TXT", HeldEntry::Kind::kLink},
                 {"SUB", HeldEntry::Kind::kDirectory},
                 {"PIPE", HeldEntry::Kind::kFifo}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HeldEntry entry;
        // With Links::kRefuse each name is reported as its own kind, so the link shows as kLink
        // rather than as the file it points to.
        ASSERT_EQ(a->Inspect(c.name, entry, Links::kRefuse), DosError::kNone);
        EXPECT_EQ(entry.kind, c.kind);
        DosError error = DosError::kNone;
        HeldEntry::Kind kind = HeldEntry::Kind::kOther;
        // OpenToRead reports the kind it found and hands back a file only for a plain file; the
        // link, folder and FIFO each give null with kAccessDenied.
        const auto file = a->OpenToRead(c.name, &error, &kind);
        EXPECT_EQ(kind, c.kind);
        EXPECT_EQ(file != nullptr, c.kind == HeldEntry::Kind::kFile);
        EXPECT_EQ(error, file ? DosError::kNone : DosError::kAccessDenied);
    }
    HeldEntry followed;
    // With Links::kFollow the link reads as its target: a file of 4 bytes, the length of "text".
    ASSERT_EQ(a->Inspect("LINK.TXT", followed, Links::kFollow), DosError::kNone);
    EXPECT_EQ(followed.kind, HeldEntry::Kind::kFile);
    EXPECT_EQ(followed.size, 4u);
    HeldEntry missing;
    // A missing name gives kFileNotFound.
    EXPECT_EQ(a->Inspect("NONE", missing, Links::kRefuse), DosError::kFileNotFound);
    // One component only: nothing reaches past the held folder.
    EXPECT_EQ(a->Inspect("SUB/../FILE.TXT", missing, Links::kRefuse), DosError::kFileNotFound);
}

TEST_F(HeldDirectoryWriteTest, CreatesAndRenamesReplaceOnlyWhenAsked) {
    kwtest::WriteHostFile(Host("A/OLD.TXT"), "old");
    ASSERT_EQ(::symlink(Host("ELSEWHERE.TXT").c_str(), Host("A/DANGLING").c_str()), 0);
    const auto a = Held("C:\\A");
    ASSERT_TRUE(a);

    DosError error = DosError::kNone;
    // CreateNew makes NEW.TXT; writing and closing must both succeed before the name is tried
    // again.
    auto made = a->CreateNew("NEW.TXT", &error);
    ASSERT_TRUE(made) << error;
    ASSERT_TRUE(made->Write("new", 3));
    ASSERT_EQ(made->Close(), DosError::kNone);
    // A second CreateNew on the same name fails with kFileExists and leaves the written file in
    // place.
    EXPECT_EQ(a->CreateNew("NEW.TXT", &error), nullptr);
    EXPECT_EQ(error, DosError::kFileExists);
    // A dangling link is a name taken: nothing is made where it leads.
    EXPECT_EQ(a->CreateNew("DANGLING", &error), nullptr);
    EXPECT_EQ(error, DosError::kFileExists);
    // ELSEWHERE.TXT, the dangling link's target outside A, is checked on the host to be still
    // absent.
    EXPECT_FALSE(kwtest::HostExists(Host("ELSEWHERE.TXT")));

    // The third argument allows replacing: false refuses an existing file or a dangling link with
    // kFileExists and leaves OLD.TXT holding "old"; true replaces it and NEW.TXT is gone.
    EXPECT_EQ(a->Rename("NEW.TXT", "OLD.TXT", false), DosError::kFileExists);
    EXPECT_EQ(a->Rename("NEW.TXT", "DANGLING", false), DosError::kFileExists);
    EXPECT_EQ(kwtest::ReadHostFile(Host("A/OLD.TXT")), "old");
    EXPECT_EQ(a->Rename("NEW.TXT", "OLD.TXT", true), DosError::kNone);
    EXPECT_EQ(kwtest::ReadHostFile(Host("A/OLD.TXT")), "new");
    EXPECT_FALSE(kwtest::HostExists(Host("A/NEW.TXT")));

    // A link is removed, never what it leads to.
    ASSERT_EQ(::symlink("OLD.TXT", Host("A/LINK").c_str()), 0);
    // Remove deletes LINK itself; OLD.TXT, which it named, keeps "new".
    EXPECT_EQ(a->Remove("LINK"), DosError::kNone);
    EXPECT_EQ(kwtest::ReadHostFile(Host("A/OLD.TXT")), "new");
}

TEST_F(HeldDirectoryWriteTest, AFolderMovedAwayIsStillTheOneWrittenTo) {
    kwtest::MakeHostDirs(Host("A"));
    kwtest::MakeHostDirs(Host("OTHER"));
    const auto a = Held("C:\\A");
    ASSERT_TRUE(a);
    // True while the held folder is still the one found at C:\A.
    EXPECT_TRUE(a->StillAtItsPath());
    // A is renamed to MOVED and a link to OTHER is put at its old path, so that path now leads
    // somewhere else.
    ASSERT_EQ(::rename(Host("A").c_str(), Host("MOVED").c_str()), 0);
    ASSERT_EQ(::symlink(Host("OTHER").c_str(), Host("A").c_str()), 0);
    EXPECT_FALSE(a->StillAtItsPath());
    DosError error = DosError::kNone;
    // CreateNew still works, and the file lands in MOVED, the folder that was opened, not in
    // OTHER.
    auto made = a->CreateNew("X.TXT", &error);
    ASSERT_TRUE(made) << error;
    made->Close();
    EXPECT_TRUE(kwtest::HostExists(Host("MOVED/X.TXT")));
    EXPECT_FALSE(kwtest::HostExists(Host("OTHER/X.TXT")));
}

TEST_F(HeldDirectoryWriteTest, TheCreationMaskIsTheUmask) {
    // Each mask is set in turn and CreationMask must report it; umask returns the previous mask,
    // which is restored at once so later tests create files as before.
    for (const mode_t mask : {mode_t{022}, mode_t{077}, mode_t{0}}) {
        const mode_t previous = ::umask(mask);
        EXPECT_EQ(platform::CreationMask(), mask);
        ::umask(previous);
    }
}

}  // namespace
