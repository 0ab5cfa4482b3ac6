// The desktop trash (POSIX): a file renamed into the home trash with its
// .trashinfo, names that never meet, links and folders refused, a restore
// that never replaces; and on a FAT stick, the trash at the top of the
// volume with a relative path.
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <regex>
#include <string>

#include "platform/cause.h"
#include "platform/trash.h"
#include "support/fat_image.h"
#include "support/host_files.h"

namespace {

using platform::DosError;
using platform::TrashedFile;

// Sets an environment variable for the life of the object.
class ScopedEnvironment {
  public:
    // previous_ being optional tells an unset variable apart from one set to an empty string, so
    // the destructor can restore either exactly.
    ScopedEnvironment(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name); old != nullptr) previous_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnvironment() {
        if (previous_) {
            ::setenv(name_, previous_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }
    // Copying is deleted so that only one object restores the variable.
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

  private:
    // Only the pointer is kept; callers pass string literals, which outlive the object.
    const char* name_;
    std::optional<std::string> previous_;
};

std::string RealPath(const std::string& path) {
    char real[PATH_MAX];
    // realpath resolves links in the temporary folder so paths compare as the trash code spells
    // them; on failure the path is returned unchanged.
    return ::realpath(path.c_str(), real) != nullptr ? std::string(real) : path;
}

bool Exists(const std::string& path) {
    struct stat st {};
    // lstat does not follow links, so a dangling link still counts as existing.
    return ::lstat(path.c_str(), &st) == 0;
}

// The Path= of a .trashinfo, checking the rest of its text on the way: the
// header, one DeletionDate within [before, after] in local time, nothing else.
std::string InfoPath(const std::string& infoPath, std::time_t before, std::time_t after) {
    const std::string text = kwtest::ReadHostFile(infoPath);
    // regex_match must cover the whole text, so any extra line or missing newline fails the check.
    static const std::regex kInfo(
        "\\[Trash "
        "Info\\]\nPath=([^\n]*)\nDeletionDate=(\\d{4})-(\\d\\d)-(\\d\\d)T(\\d\\d):(\\d\\d):("
        "\\d\\d)\n");
    std::smatch match;
    if (!std::regex_match(text, match, kInfo)) {
        ADD_FAILURE() << "not a .trashinfo: " << text;
        return {};
    }
    std::tm local{};
    local.tm_year = std::stoi(match[2]) - 1900;
    local.tm_mon = std::stoi(match[3]) - 1;
    local.tm_mday = std::stoi(match[4]);
    local.tm_hour = std::stoi(match[5]);
    local.tm_min = std::stoi(match[6]);
    local.tm_sec = std::stoi(match[7]);
    // tm_isdst of -1 lets mktime decide daylight time itself, since DeletionDate is in local time.
    local.tm_isdst = -1;
    const std::time_t deleted = std::mktime(&local);
    EXPECT_GE(deleted, before) << text;
    EXPECT_LE(deleted, after) << text;
    // The Path= value is returned as written, still percent-encoded.
    return match[1];
}

class TrashTest : public testing::Test {
  protected:
    void SetUp() override {
        base_ = RealPath(kwtest::MakeHostTempDir("kwtrash"));
        // The expected Path= values below spell the base as it is.
        ASSERT_EQ(base_.find_first_not_of(
                      "/abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_."),
                  std::string::npos)
            << base_;
        // XDG_DATA_HOME points the home trash at base/data/Trash, so tests never touch the user's
        // own trash.
        data_ = std::make_unique<ScopedEnvironment>("XDG_DATA_HOME", base_ + "/data");
    }
    void TearDown() override {
        // The environment is restored before the folder it pointed into is removed.
        data_.reset();
        kwtest::RemoveHostTree(base_);
    }

    std::string Here(const std::string& relative) const { return base_ + "/" + relative; }
    std::string Trash(const std::string& relative) const {
        return base_ + "/data/Trash/" + relative;
    }

    // Trashes path, expecting success; the time range the deletion date must lie in.
    TrashedFile Trashed(const std::string& path) {
        TrashedFile trashed;
        // before_ and after_ bracket the call so the DeletionDate can be checked against a range a
        // few seconds wide at most.
        before_ = std::time(nullptr);
        const DosError error = platform::MoveToTrash(path, trashed);
        after_ = std::time(nullptr);
        // On failure the text of the last cause is printed to show why.
        EXPECT_EQ(error, DosError::kNone)
            << path << ": " << platform::CauseText(platform::LastCause());
        return trashed;
    }

    std::string base_;
    std::unique_ptr<ScopedEnvironment> data_;
    std::time_t before_ = 0;
    std::time_t after_ = 0;
};

TEST_F(TrashTest, FileMovesIntoTheHomeTrashWithItsInfo) {
    const std::string bytes = kwtest::Pattern(70000);
    kwtest::WriteHostFile(Here("office/REPORT.TXT"), bytes);

    const TrashedFile trashed = Trashed(Here("office/REPORT.TXT"));
    EXPECT_FALSE(Exists(Here("office/REPORT.TXT")));
    EXPECT_EQ(trashed.hostPath, Trash("files/REPORT.TXT"));
    EXPECT_EQ(trashed.infoPath, Trash("info/REPORT.TXT.trashinfo"));
    EXPECT_EQ(kwtest::ReadHostFile(trashed.hostPath), bytes);
    EXPECT_EQ(InfoPath(trashed.infoPath, before_, after_), Here("office/REPORT.TXT"));
    // Made on first use, private to the user.
    for (const char* folder : {"", "files", "info"}) {
        struct stat st {};
        ASSERT_EQ(::stat(Trash(folder).c_str(), &st), 0) << folder;
        EXPECT_EQ(st.st_mode & 07777, 0700u) << folder;
    }

    // A person puts it back by renaming it.
    ASSERT_EQ(::rename(trashed.hostPath.c_str(), Here("office/REPORT.TXT").c_str()), 0);
    EXPECT_EQ(kwtest::ReadHostFile(Here("office/REPORT.TXT")), bytes);
}

// Traced: NOTES.TXT is free for the first; NOTES.2.TXT is taken by the stray file, so the second
// gets NOTES.3.TXT and the third NOTES.4.TXT, with the number put before the extension.
TEST_F(TrashTest, OneNameTrashedAgainTakesANameOfItsOwn) {
    kwtest::WriteHostFile(Here("a/NOTES.TXT"), "first");
    kwtest::WriteHostFile(Here("b/NOTES.TXT"), "second");
    kwtest::WriteHostFile(Here("c/NOTES.TXT"), "third");
    // A file left in files/ without its .trashinfo is never replaced.
    kwtest::WriteHostFile(Trash("files/NOTES.2.TXT"), "stray");

    const TrashedFile first = Trashed(Here("a/NOTES.TXT"));
    const TrashedFile second = Trashed(Here("b/NOTES.TXT"));
    const TrashedFile third = Trashed(Here("c/NOTES.TXT"));
    EXPECT_EQ(first.hostPath, Trash("files/NOTES.TXT"));
    EXPECT_EQ(second.hostPath, Trash("files/NOTES.3.TXT"));
    EXPECT_EQ(third.hostPath, Trash("files/NOTES.4.TXT"));
    EXPECT_EQ(kwtest::ReadHostFile(first.hostPath), "first");
    EXPECT_EQ(kwtest::ReadHostFile(second.hostPath), "second");
    EXPECT_EQ(kwtest::ReadHostFile(third.hostPath), "third");
    EXPECT_EQ(kwtest::ReadHostFile(Trash("files/NOTES.2.TXT")), "stray");
    EXPECT_FALSE(Exists(Trash("info/NOTES.2.TXT.trashinfo")));
    // The lower bound is 0 because before_ was reset by the later calls; after_ comes from the
    // last call, which is the latest.
    EXPECT_EQ(InfoPath(first.infoPath, 0, after_), Here("a/NOTES.TXT"));
    EXPECT_EQ(InfoPath(second.infoPath, 0, after_), Here("b/NOTES.TXT"));
    EXPECT_EQ(InfoPath(third.infoPath, 0, after_), Here("c/NOTES.TXT"));
}

// Traced: space gives %20, '%' gives %25, the two bytes of é give %C3%A9, '#' gives %23 and '?'
// gives %3F; the leading dot stays, and the folder "my docs" is encoded too while '/' stays.
TEST_F(TrashTest, PathIsPercentEncoded) {
    const struct {
        const char* name;
        const char* encoded;
    } cases[] = {
        {"two words.txt", "two%20words.txt"},
        {"100%.txt", "100%25.txt"},
        {"caf\xC3\xA9 #1?.txt", "caf%C3%A9%20%231%3F.txt"},
        {".hidden", ".hidden"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Here(std::string("my docs/") + c.name);
        kwtest::WriteHostFile(path, c.name);
        const TrashedFile trashed = Trashed(path);
        EXPECT_EQ(trashed.hostPath, Trash(std::string("files/") + c.name));
        EXPECT_EQ(kwtest::ReadHostFile(trashed.hostPath), c.name);
        EXPECT_EQ(InfoPath(trashed.infoPath, before_, after_),
                  Here(std::string("my%20docs/") + c.encoded));
    }
}

// 124 + 62 × 2 + 4 = 252 bytes; adding ".trashinfo" (10) would make 262, over the 255 a name may
// have.
TEST_F(TrashTest, LongNameIsShortenedToFitItsInfo) {
    // 252 bytes: the name fits a folder, the name with ".trashinfo" would not.
    std::string name(124, 'x');
    for (int i = 0; i < 62; ++i) name += "\xC3\xA9";
    name += ".txt";
    kwtest::WriteHostFile(Here(name), "long");

    const TrashedFile trashed = Trashed(Here(name));
    ASSERT_FALSE(trashed.hostPath.empty());
    EXPECT_FALSE(Exists(Here(name)));
    const std::string entry = trashed.hostPath.substr(trashed.hostPath.rfind('/') + 1);
    EXPECT_LE(entry.size() + std::string(".trashinfo").size(), 255u);
    ASSERT_TRUE(entry.ends_with(".txt")) << entry;
    const std::string stem = entry.substr(0, entry.size() - 4);
    EXPECT_TRUE(name.starts_with(stem)) << entry;
    // Cut between characters, never inside one.
    EXPECT_EQ((stem.size() - 124) % 2, 0u) << entry;
    EXPECT_EQ(trashed.infoPath, Trash("info/" + entry + ".trashinfo"));
    EXPECT_EQ(kwtest::ReadHostFile(trashed.hostPath), "long");
    std::string encoded(124, 'x');
    for (int i = 0; i < 62; ++i) encoded += "%C3%A9";
    EXPECT_EQ(InfoPath(trashed.infoPath, before_, after_), Here(encoded + ".txt"));
}

// Links, even dangling ones, and FIFOs are refused with kNotPlainFile and their kind; a folder
// gives access denied with no refusal, and a missing file gives file not found.
TEST_F(TrashTest, OnlyPlainFilesGo) {
    kwtest::WriteHostFile(Here("TARGET.TXT"), "target");
    ASSERT_EQ(::symlink(Here("TARGET.TXT").c_str(), Here("LINK.TXT").c_str()), 0);
    ASSERT_EQ(::symlink(Here("NONE.TXT").c_str(), Here("DANGLING.TXT").c_str()), 0);
    kwtest::MakeHostDirs(Here("FOLDER"));
    ASSERT_EQ(::mkfifo(Here("PIPE").c_str(), 0600), 0);

    const struct {
        const char* name;
        DosError error;
        platform::Refusal refusal;
        platform::FileKind kind;
    } cases[] = {
        {"LINK.TXT", DosError::kAccessDenied, platform::Refusal::kNotPlainFile,
         platform::FileKind::kLink},
        {"DANGLING.TXT", DosError::kAccessDenied, platform::Refusal::kNotPlainFile,
         platform::FileKind::kLink},
        {"PIPE", DosError::kAccessDenied, platform::Refusal::kNotPlainFile,
         platform::FileKind::kFifo},
        {"FOLDER", DosError::kAccessDenied, platform::Refusal::kNone, platform::FileKind::kPlain},
        {"NONE.TXT", DosError::kFileNotFound, platform::Refusal::kNone, platform::FileKind::kPlain},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const bool existed = Exists(Here(c.name));
        TrashedFile trashed;
        // Cleared first so a cause left by an earlier case cannot make this one pass.
        platform::ClearLastCause();
        EXPECT_EQ(platform::MoveToTrash(Here(c.name), trashed), c.error);
        const platform::Cause cause = platform::LastCause();
        EXPECT_EQ(cause.error, c.error);
        EXPECT_EQ(cause.refusal, c.refusal);
        // The kind is checked only when a refusal is expected.
        if (c.refusal != platform::Refusal::kNone) {
            EXPECT_EQ(cause.kind, c.kind);
        }
        EXPECT_TRUE(trashed.hostPath.empty());
        EXPECT_EQ(Exists(Here(c.name)), existed);
        // Nothing was reserved in the trash for what did not go.
        EXPECT_FALSE(Exists(Trash(std::string("info/") + c.name + ".trashinfo")));
    }
    struct stat st {};
    // The link is still a link and its target unchanged, so neither was followed or moved.
    ASSERT_EQ(::lstat(Here("LINK.TXT").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(kwtest::ReadHostFile(Here("TARGET.TXT")), "target");
}

// A new file, then a dangling link, at the old place must block the restore with kFileExists while
// the trashed file and its info stay.
TEST_F(TrashTest, RestoreNeverReplacesWhatIsThereNow) {
    kwtest::WriteHostFile(Here("office/PLAN.TXT"), "planned");
    const TrashedFile trashed = Trashed(Here("office/PLAN.TXT"));
    ASSERT_FALSE(trashed.hostPath.empty());

    // A new file, or a dangling link, in its place stays; so does the trash.
    kwtest::WriteHostFile(Here("office/PLAN.TXT"), "new");
    EXPECT_EQ(platform::RestoreFromTrash(trashed, Here("office/PLAN.TXT")), DosError::kFileExists);
    EXPECT_EQ(kwtest::ReadHostFile(Here("office/PLAN.TXT")), "new");
    ASSERT_EQ(::unlink(Here("office/PLAN.TXT").c_str()), 0);
    ASSERT_EQ(::symlink(Here("office/ELSEWHERE").c_str(), Here("office/PLAN.TXT").c_str()), 0);
    EXPECT_EQ(platform::RestoreFromTrash(trashed, Here("office/PLAN.TXT")), DosError::kFileExists);
    // ELSEWHERE was not made, so the restore did not write through the link.
    EXPECT_FALSE(Exists(Here("office/ELSEWHERE")));
    EXPECT_EQ(kwtest::ReadHostFile(trashed.hostPath), "planned");
    EXPECT_TRUE(Exists(trashed.infoPath));

    ASSERT_EQ(::unlink(Here("office/PLAN.TXT").c_str()), 0);
    // With the place free the restore succeeds and removes both the file from files/ and its
    // .trashinfo.
    EXPECT_EQ(platform::RestoreFromTrash(trashed, Here("office/PLAN.TXT")), DosError::kNone);
    EXPECT_EQ(kwtest::ReadHostFile(Here("office/PLAN.TXT")), "planned");
    EXPECT_FALSE(Exists(trashed.hostPath));
    EXPECT_FALSE(Exists(trashed.infoPath));
}

// A FAT stick is a volume of its own: the home trash is elsewhere, so the
// file goes to .Trash-$uid at the stick's top, with a path relative to it.
class TrashOnFatTest : public testing::TestWithParam<kwtest::FatType> {
  protected:
    // Skipped with the reason given when FAT images cannot be made here.
    void SetUp() override {
        if (const std::string why = kwtest::FatImage::Unavailable(); !why.empty())
            GTEST_SKIP() << why;
        base_ = RealPath(kwtest::MakeHostTempDir("kwtrashfat"));
        kwtest::MakeHostDirs(base_ + "/stick");
        stick_ = std::make_unique<kwtest::FatImage>(GetParam(), 8, base_ + "/stick");
        ASSERT_TRUE(stick_->Mounted());
        // The home trash under base/data is on a different volume from the mounted stick.
        data_ = std::make_unique<ScopedEnvironment>("XDG_DATA_HOME", base_ + "/data");
    }
    void TearDown() override {
        data_.reset();
        stick_.reset();
        if (!base_.empty()) kwtest::RemoveHostTree(base_);
    }

    std::string Stick(const std::string& relative) const { return base_ + "/stick/" + relative; }
    std::string Trash(const std::string& relative) const {
        // The per-user trash is named from the effective user id.
        return Stick(".Trash-" + std::to_string(::geteuid()) + "/" + relative);
    }

    std::string base_;
    std::unique_ptr<kwtest::FatImage> stick_;
    std::unique_ptr<ScopedEnvironment> data_;
};

TEST_P(TrashOnFatTest, FileGoesToTheTrashAtTheTopOfTheStick) {
    const std::string bytes = kwtest::Pattern(5000);
    kwtest::WriteHostFile(Stick("WORK/field notes.txt"), bytes);
    kwtest::WriteHostFile(Stick("WORK/OTHER.TXT"), "other");
    // A shared .Trash counts only with the sticky bit, which FAT cannot keep.
    kwtest::MakeHostDirs(Stick(".Trash"));
    const std::time_t stamp = 1709510400 + 2 * 3600;  // an even second, as FAT keeps it
    kwtest::SetHostMtime(Stick("WORK/field notes.txt"), stamp);

    TrashedFile trashed;
    const std::time_t before = std::time(nullptr);
    ASSERT_EQ(platform::MoveToTrash(Stick("WORK/field notes.txt"), trashed), DosError::kNone)
        << platform::CauseText(platform::LastCause());
    const std::time_t after = std::time(nullptr);
    EXPECT_FALSE(Exists(Stick("WORK/field notes.txt")));
    EXPECT_EQ(trashed.hostPath, Trash("files/field notes.txt"));
    EXPECT_EQ(trashed.infoPath, Trash("info/field notes.txt.trashinfo"));
    EXPECT_EQ(kwtest::ReadHostFile(trashed.hostPath), bytes);
    // The rename into the trash keeps the file's time (fusefat would take
    // the time of the rename).
    EXPECT_EQ(kwtest::GetHostMtime(trashed.hostPath), stamp);
    // On the stick Path= is relative to the stick's top and still percent-encoded.
    EXPECT_EQ(InfoPath(trashed.infoPath, before, after), "WORK/field%20notes.txt");
    // Neither the home trash nor a .Trash/uid folder was used.
    EXPECT_FALSE(Exists(base_ + "/data/Trash"));
    EXPECT_FALSE(Exists(Stick(".Trash/" + std::to_string(::geteuid()))));

    // OTHER.TXT already exists, so restoring onto it is refused and it stays unchanged.
    EXPECT_EQ(platform::RestoreFromTrash(trashed, Stick("WORK/OTHER.TXT")), DosError::kFileExists);
    EXPECT_EQ(platform::RestoreFromTrash(trashed, Stick("WORK/field notes.txt")), DosError::kNone);
    EXPECT_EQ(kwtest::ReadHostFile(Stick("WORK/field notes.txt")), bytes);
    EXPECT_EQ(kwtest::ReadHostFile(Stick("WORK/OTHER.TXT")), "other");
    EXPECT_FALSE(Exists(trashed.infoPath));

    // The folders renamed into and out of came through whole.
    EXPECT_EQ(stick_->UnmountAndCheck(), "");
}

// With a file where .Trash-uid should be, the move must fail with kNoTrash, the file stays, and
// the home trash is not made.
TEST_P(TrashOnFatTest, NoTrashOnTheStickMeansNoMove) {
    kwtest::WriteHostFile(Stick("LETTER.TXT"), "letter");
    // Something that is not a folder where the stick's trash would be; the
    // home trash is on another volume, and a file is never copied there.
    kwtest::WriteHostFile(Stick(".Trash-" + std::to_string(::geteuid())), "not a folder");

    TrashedFile trashed;
    EXPECT_NE(platform::MoveToTrash(Stick("LETTER.TXT"), trashed), DosError::kNone);
    const platform::Cause cause = platform::LastCause();
    EXPECT_EQ(cause.refusal, platform::Refusal::kNoTrash);
    // The cause text must name the missing trash for the user.
    EXPECT_NE(platform::CauseText(cause).find("no trash"), std::string::npos);
    EXPECT_TRUE(trashed.hostPath.empty());
    EXPECT_EQ(kwtest::ReadHostFile(Stick("LETTER.TXT")), "letter");
    EXPECT_FALSE(Exists(base_ + "/data/Trash"));
}

// Names each instance after its FAT type so failures show which one ran.
std::string FatTypeName(const testing::TestParamInfo<kwtest::FatType>& info) {
    return kwtest::FatTypeName(info.param);
}

// Runs the FAT tests once on FAT16 and once on FAT32.
INSTANTIATE_TEST_SUITE_P(OnFat, TrashOnFatTest,
                         testing::Values(kwtest::FatType::kFat16, kwtest::FatType::kFat32),
                         FatTypeName);

}  // namespace
