// CheckedCopy: the bytes, stamp, hash and rights of a finished copy, and every
// way the two sides can move while it runs, each made to happen at the copy's
// first block through the progress observer. Whatever moved, the target must
// stay exactly as the change left it and no temporary file may remain.
#include "briefcase/sync/checked_copy.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <future>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "briefcase/sync/content_hash.h"
#include "briefcase/sync/write_journal.h"
#include "platform/packed_date.h"
#include "platform/replacement.h"
#include "transfer_fixture.h"

namespace {

using kwdll::FileStamp;
using kwdll::sync::CheckedCopy;
using kwdll::sync::CopyOutcome;
using kwdll::sync::CopyResult;
using kwdll::sync::RightsRule;
using kwdll::sync::TargetExpectation;
using kwtest::HostExists;
using kwtest::ReadHostFile;
using kwtest::WriteHostFile;
using transfer_test::Leftovers;
using transfer_test::OnFirstBytes;
using transfer_test::Pattern;

// More than one block of the copy, so that a change at the first block lands
// in the middle of it.
constexpr size_t kSourceSize = 3 * 64 * 1024 + 17;

const char* ResultName(CopyResult result) {
    switch (result) {
        case CopyResult::kDone:
            return "kDone";
        case CopyResult::kTargetChanged:
            return "kTargetChanged";
        case CopyResult::kSourceChanged:
            return "kSourceChanged";
        case CopyResult::kSameFile:
            return "kSameFile";
        case CopyResult::kFailed:
            return "kFailed";
    }
    return "?";
}

// The whole outcome, for failure messages.
std::string Describe(const CopyOutcome& out) {
    std::ostringstream text;
    text << ResultName(out.result) << " cause " << out.cause << " step '" << out.step
         << "' changed '" << out.whatChanged << "' reason '" << out.reason << "'";
    return text.str();
}

// Every name the copy announced, and whether it was cleared again.
class RecordingJournal final : public kwdll::sync::WriteJournal {
  public:
    bool Starting(const std::string& written, const std::string& target,
                  std::string* error) override {
        if (refuse) {
            *error = "journal is read-only";
            return false;
        }
        started.emplace_back(written, target);
        open.insert(written);
        return true;
    }
    void Finished(const std::string& written) override {
        EXPECT_EQ(open.erase(written), 1u) << written << " was not announced";
    }

    bool refuse = false;
    std::vector<std::pair<std::string, std::string>> started;
    std::set<std::string> open;
};

class ScopedUmask {
  public:
    explicit ScopedUmask(mode_t mask) : previous_(::umask(mask)) {}
    ~ScopedUmask() { ::umask(previous_); }

  private:
    mode_t previous_;
};

mode_t ModeOf(const std::string& host) {
    struct stat st {};
    EXPECT_EQ(::lstat(host.c_str(), &st), 0) << host;
    return st.st_mode & 07777;
}

// What a host path is now: its bytes, a link's text, or that it is missing.
std::string Snapshot(const std::string& host) {
    struct stat st {};
    if (::lstat(host.c_str(), &st) != 0) return "<missing>";
    if (S_ISLNK(st.st_mode)) {
        char text[4096];
        const ssize_t n = ::readlink(host.c_str(), text, sizeof text);
        return "<link to " + std::string(text, n > 0 ? static_cast<size_t>(n) : 0) + ">";
    }
    if (S_ISDIR(st.st_mode)) return "<folder>";
    return ReadHostFile(host) + "@" + std::to_string(st.st_mtime);
}

void Rename(const std::string& from, const std::string& to) {
    ASSERT_EQ(::rename(from.c_str(), to.c_str()), 0) << std::strerror(errno);
}

void Symlink(const std::string& to, const std::string& at) {
    ASSERT_EQ(::symlink(to.c_str(), at.c_str()), 0) << std::strerror(errno);
}

class CheckedCopyTest : public transfer_test::TransferTest {
  protected:
    static constexpr const char* kSource = "C:\\SRC.DAT";
    static constexpr const char* kTarget = "A:\\DIR\\COPY.DAT";

    void SetUp() override {
        kwtest::MakeHostDirs(Case("DIR"));
        Put(Office("SRC.DAT"), source_, transfer_test::kMonday);
    }

    CopyOutcome Copy(const TargetExpectation& expected, RightsRule rule = RightsRule::kFromSource,
                     const char* source = kSource, const char* target = kTarget) {
        return CheckedCopy(source, target, expected, rule, &journal_);
    }

    // The expectation of an existing target as it is now.
    TargetExpectation Expect(const std::string& host) const {
        const std::optional<kwdll::sync::HashedFile> file =
            kwdll::sync::HashFile(*platform::DosPathOfHostPath(host));
        EXPECT_TRUE(file.has_value()) << host;
        return file ? TargetExpectation{file->stamp, file->hash} : TargetExpectation{};
    }

    // Nothing was left behind: no temporary, no name still in the journal.
    void ExpectNothingLeft(const std::string& folder) {
        EXPECT_TRUE(Leftovers(folder).empty()) << folder;
        EXPECT_TRUE(journal_.open.empty());
    }

    const std::string source_ = Pattern(kSourceSize, 7);
    RecordingJournal journal_;
};

TEST_F(CheckedCopyTest, CopiesTheBytesWithTheSourcesStampAndHash) {
    for (const size_t size : {size_t{0}, size_t{1}, size_t{64 * 1024}, kSourceSize}) {
        SCOPED_TRACE(size);
        const std::string bytes = Pattern(size, static_cast<unsigned>(size));
        Put(Office("SRC.DAT"), bytes, transfer_test::kTuesday);
        ::unlink(Case("DIR/COPY.DAT").c_str());
        journal_.started.clear();

        const CopyOutcome out = Copy({});
        ASSERT_EQ(out.result, CopyResult::kDone) << Describe(out);
        EXPECT_EQ(ReadHostFile(Case("DIR/COPY.DAT")), bytes);
        const platform::PackedDateTime stamp = transfer_test::kTuesday.Packed();
        EXPECT_EQ(StampOf(Case("DIR/COPY.DAT")), stamp);
        EXPECT_EQ(out.written, (FileStamp{stamp, size}));
        EXPECT_EQ(out.hash, kwdll::sync::ContentHash(kSource));
        // The bytes went to a temporary name beside the target, announced first.
        ASSERT_EQ(journal_.started.size(), 1u);
        EXPECT_EQ(journal_.started[0].second, kTarget);
        const std::string& written = journal_.started[0].first;
        EXPECT_TRUE(written.starts_with("A:\\DIR\\")) << written;
        EXPECT_TRUE(platform::IsReplacementName(written.substr(7))) << written;
        ExpectNothingLeft(Case("DIR"));
    }

    // Over an existing target that is still what the plan saw.
    Put(Case("DIR/COPY.DAT"), "the old copy", transfer_test::kMonday);
    Put(Office("SRC.DAT"), source_, transfer_test::kTuesday);
    const CopyOutcome out = Copy(Expect(Case("DIR/COPY.DAT")));
    ASSERT_EQ(out.result, CopyResult::kDone) << Describe(out);
    EXPECT_EQ(ReadHostFile(Case("DIR/COPY.DAT")), source_);
    EXPECT_EQ(StampOf(Case("DIR/COPY.DAT")), transfer_test::kTuesday.Packed());
    ExpectNothingLeft(Case("DIR"));
}

TEST_F(CheckedCopyTest, RightsFollowTheRule) {
    struct Rights {
        const char* name;
        RightsRule rule;
        mode_t umask;
        mode_t sourceMode;
        std::optional<mode_t> targetMode;  // an existing target's bits
        mode_t expected;
    };
    const Rights cases[] = {
        // Into the briefcase: the source's bits with the owner's write bit.
        {"from source", RightsRule::kFromSource, 022, 0640, std::nullopt, 0640},
        {"from a read-only source", RightsRule::kFromSource, 022, 0444, std::nullopt, 0644},
        {"from source over a copy", RightsRule::kFromSource, 077, 0755, 0600, 0755},
        // Into the office: a new file under the umask, an existing one as it was.
        {"new office file", RightsRule::kKeepTarget, 027, 0775, std::nullopt, 0750},
        {"new office file, umask 077", RightsRule::kKeepTarget, 077, 0644, std::nullopt, 0600},
        {"private office file", RightsRule::kKeepTarget, 022, 0644, 0600, 0600},
        {"office file open to the group", RightsRule::kKeepTarget, 077, 0600, 0660, 0660},
    };
    for (const Rights& c : cases) {
        SCOPED_TRACE(c.name);
        const ScopedUmask mask(c.umask);
        ASSERT_EQ(::chmod(Office("SRC.DAT").c_str(), c.sourceMode), 0);
        ::unlink(Case("DIR/COPY.DAT").c_str());
        TargetExpectation expected;
        if (c.targetMode) {
            Put(Case("DIR/COPY.DAT"), "before", transfer_test::kTuesday);
            ASSERT_EQ(::chmod(Case("DIR/COPY.DAT").c_str(), *c.targetMode), 0);
            expected = Expect(Case("DIR/COPY.DAT"));
        }
        const CopyOutcome out = Copy(expected, c.rule);
        ASSERT_EQ(out.result, CopyResult::kDone) << Describe(out);
        EXPECT_EQ(ReadHostFile(Case("DIR/COPY.DAT")), source_);
        EXPECT_EQ(ModeOf(Case("DIR/COPY.DAT")), c.expected);
    }
}

// The host paths a change works on.
struct RacePaths {
    std::string source;  // C:\SRC.DAT
    std::string target;  // A:\DIR\COPY.DAT
    std::string folder;  // A:\DIR
    std::string other;   // A:\OTHER, a folder the target's could be swapped for
};

// One change made while the copy runs, at its first block.
struct Race {
    const char* name;
    bool targetExists;  // the plan saw a target (with its hash) or none
    std::function<void(const RacePaths&)> change;
    CopyResult expected;
};

// Edits a file in place (same size), then gives it back its time.
void EditKeepingStamp(const std::string& host, char byte) {
    const std::time_t when = kwtest::GetHostMtime(host);
    const int fd = ::open(host.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, &byte, 1, 100), 1);
    ::close(fd);
    kwtest::SetHostMtime(host, when);
}

const Race kRaces[] = {
    {"SourceGrows", false,
     [](const RacePaths& p) {
         const int fd = ::open(p.source.c_str(), O_WRONLY | O_APPEND);
         ASSERT_GE(fd, 0);
         ASSERT_EQ(::write(fd, "more", 4), 4);
         ::close(fd);
     },
     CopyResult::kSourceChanged},
    {"SourceEditedKeepingSizeAndStamp", true,
     [](const RacePaths& p) { EditKeepingStamp(p.source, 'x'); }, CopyResult::kSourceChanged},
    {"SourceReplacedByAnotherFile", false,
     [](const RacePaths& p) {
         WriteHostFile(p.source + ".new", Pattern(kSourceSize, 8));
         Rename(p.source + ".new", p.source);
     },
     CopyResult::kSourceChanged},
    {"TargetEditedToAnotherSize", true,
     [](const RacePaths& p) { WriteHostFile(p.target, "an office edit"); },
     CopyResult::kTargetChanged},
    {"TargetEditedKeepingSizeAndStamp", true,
     [](const RacePaths& p) { EditKeepingStamp(p.target, 'y'); }, CopyResult::kTargetChanged},
    {"TargetRemoved", true, [](const RacePaths& p) { ASSERT_EQ(::unlink(p.target.c_str()), 0); },
     CopyResult::kTargetChanged},
    {"TargetCreatedWhereNoneWas", false,
     [](const RacePaths& p) { WriteHostFile(p.target, "made meanwhile"); },
     CopyResult::kTargetChanged},
    {"TargetReplacedByALink", true,
     [](const RacePaths& p) {
         // A link to a file with the very bytes and time the plan saw.
         Rename(p.target, p.target + ".moved");
         Symlink(p.target + ".moved", p.target);
     },
     CopyResult::kTargetChanged},
    {"LinkMadeWhereNoTargetWas", false,
     [](const RacePaths& p) { Symlink(p.other + "/ELSE.DAT", p.target); },
     CopyResult::kTargetChanged},
    {"TargetFolderSwappedForALink", true,
     [](const RacePaths& p) {
         Rename(p.folder, p.folder + ".OLD");
         Symlink(p.other, p.folder);
     },
     CopyResult::kTargetChanged},
};

void PrintTo(const Race& race, std::ostream* out) {
    *out << race.name;
}

class CheckedCopyRaceTest : public CheckedCopyTest, public testing::WithParamInterface<Race> {};

TEST_P(CheckedCopyRaceTest, NothingIsWrittenOverAChange) {
    const Race& race = GetParam();
    // A folder the target's could be swapped for, holding a file of the
    // target's name that must stay as it is.
    Put(Case("OTHER/COPY.DAT"), "someone else's file", transfer_test::kMonday);
    TargetExpectation expected;
    if (race.targetExists) {
        Put(Case("DIR/COPY.DAT"), Pattern(kSourceSize, 3), transfer_test::kMonday);
        expected = Expect(Case("DIR/COPY.DAT"));
    }
    const RacePaths paths{Office("SRC.DAT"), Case("DIR/COPY.DAT"), Case("DIR"), Case("OTHER")};
    std::string targetAfterChange;
    std::string sourceAfterChange;
    bool changed = false;
    const CopyOutcome out = [&] {
        OnFirstBytes edit([&] {
            race.change(paths);
            changed = true;
            targetAfterChange = Snapshot(paths.target);
            sourceAfterChange = Snapshot(paths.source);
        });
        return Copy(expected);
    }();

    ASSERT_TRUE(changed) << "the copy never reported a block";
    EXPECT_EQ(out.result, race.expected) << Describe(out);
    EXPECT_FALSE(out.whatChanged.empty());
    // The target stays exactly as the change left it, and so does the source.
    EXPECT_EQ(Snapshot(paths.target), targetAfterChange);
    EXPECT_EQ(Snapshot(paths.source), sourceAfterChange);
    EXPECT_EQ(Snapshot(Case("OTHER/COPY.DAT")),
              "someone else's file@" +
                  std::to_string(platform::UnpackTime(transfer_test::kMonday.Packed())));
    ExpectNothingLeft(Case("DIR"));
    ExpectNothingLeft(Case("OTHER"));
    if (HostExists(Case("DIR.OLD"))) {
        // The swapped-out folder is the one held: its file is still the one
        // the plan saw.
        EXPECT_EQ(kwdll::sync::ContentHash("A:\\DIR.OLD\\COPY.DAT"), expected.hash);
        ExpectNothingLeft(Case("DIR.OLD"));
    }
}

INSTANTIATE_TEST_SUITE_P(Races, CheckedCopyRaceTest, testing::ValuesIn(kRaces),
                         [](const testing::TestParamInfo<Race>& param) {
                             return std::string(param.param.name);
                         });

TEST_F(CheckedCopyTest, EachRaceCopiesWhenNothingMoves) {
    // The control of the table above: the same two starts, left alone.
    Put(Case("DIR/COPY.DAT"), Pattern(kSourceSize, 3), transfer_test::kMonday);
    CopyOutcome out = Copy(Expect(Case("DIR/COPY.DAT")));
    EXPECT_EQ(out.result, CopyResult::kDone) << Describe(out);
    ASSERT_EQ(::unlink(Case("DIR/COPY.DAT").c_str()), 0);
    out = Copy({});
    EXPECT_EQ(out.result, CopyResult::kDone) << Describe(out);
    EXPECT_EQ(ReadHostFile(Case("DIR/COPY.DAT")), source_);
}

TEST_F(CheckedCopyTest, ATargetThatMovedBeforeTheCopyCostsNoCopy) {
    Put(Case("DIR/COPY.DAT"), "planned", transfer_test::kMonday);
    const TargetExpectation expected = Expect(Case("DIR/COPY.DAT"));
    Put(Case("DIR/COPY.DAT"), "edited!", transfer_test::kMonday);  // same size and stamp
    bool copied = false;
    OnFirstBytes watch([&] { copied = true; });
    const CopyOutcome out = Copy(expected);
    EXPECT_EQ(out.result, CopyResult::kTargetChanged) << Describe(out);
    EXPECT_EQ(ReadHostFile(Case("DIR/COPY.DAT")), "edited!");
    // Size and stamp agree, so only the hash could tell, and it is read
    // after the copy.
    EXPECT_TRUE(copied);

    Put(Case("DIR/COPY.DAT"), "edited to another size", transfer_test::kMonday);
    copied = false;
    EXPECT_EQ(Copy(expected).result, CopyResult::kTargetChanged);
    EXPECT_FALSE(copied);
    ExpectNothingLeft(Case("DIR"));
}

TEST_F(CheckedCopyTest, ASourceThatIsNotAPlainFileIsRefusedAtOnce) {
    ASSERT_EQ(::mkfifo(Office("PIPE").c_str(), 0600), 0);
    Symlink(Office("SRC.DAT"), Office("LINK"));
    kwtest::MakeHostDirs(Office("FOLDER"));
    const std::map<std::string, std::string> cases = {
        {"C:\\PIPE", "a FIFO"}, {"C:\\LINK", "a link"}, {"C:\\FOLDER", "a folder"}};
    for (const auto& [path, reason] : cases) {
        SCOPED_TRACE(path);
        // A FIFO with no writer would block a plain open for ever.
        auto pending = std::async(std::launch::async, [&, p = path] {
            return CheckedCopy(p, kTarget, {}, RightsRule::kFromSource, &journal_);
        });
        if (pending.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            // Let a blocked open go, so that the test ends to say so.
            const int writer = ::open(Office("PIPE").c_str(), O_WRONLY | O_NONBLOCK);
            pending.wait();
            if (writer >= 0) ::close(writer);
            FAIL() << "the copy waited on the source";
        }
        const CopyOutcome out = pending.get();
        EXPECT_EQ(out.result, CopyResult::kFailed) << Describe(out);
        EXPECT_EQ(out.cause, platform::DosError::kAccessDenied);
        EXPECT_STREQ(out.step, "opening the source");
        EXPECT_EQ(out.reason, reason);
        EXPECT_FALSE(HostExists(Case("DIR/COPY.DAT")));
    }
    EXPECT_TRUE(journal_.started.empty());
    ExpectNothingLeft(Case("DIR"));
}

TEST_F(CheckedCopyTest, OneFileUnderTwoNamesIsNeverCopiedOntoItself) {
    // A hard link on the other drive, and a link beside the file in its own
    // folder (latest -> report).
    ASSERT_EQ(::link(Office("SRC.DAT").c_str(), Case("DIR/HARD.DAT").c_str()), 0);
    Symlink("SRC.DAT", Office("LATEST.DAT"));
    const TargetExpectation expected = Expect(Office("SRC.DAT"));
    for (const char* target : {"A:\\DIR\\HARD.DAT", "C:\\LATEST.DAT"}) {
        SCOPED_TRACE(target);
        const CopyOutcome out = Copy(expected, RightsRule::kFromSource, kSource, target);
        EXPECT_EQ(out.result, CopyResult::kSameFile) << Describe(out);
        // The other way round it is refused too: one file, or a source that is a link.
        EXPECT_NE(Copy({}, RightsRule::kFromSource, target, kSource).result, CopyResult::kDone);
    }
    EXPECT_EQ(ReadHostFile(Office("SRC.DAT")), source_);
    EXPECT_EQ(Snapshot(Office("LATEST.DAT")), "<link to SRC.DAT>");
    EXPECT_TRUE(journal_.started.empty());
    ExpectNothingLeft(Case("DIR"));
    ExpectNothingLeft(Office(""));
}

TEST_F(CheckedCopyTest, FailuresSayWhichStepAndLeaveTheTarget) {
    Put(Case("DIR/COPY.DAT"), "keep me", transfer_test::kMonday);
    const TargetExpectation expected = Expect(Case("DIR/COPY.DAT"));

    // The journal cannot take the new file: nothing may be written.
    journal_.refuse = true;
    CopyOutcome out = Copy(expected);
    EXPECT_EQ(out.result, CopyResult::kFailed) << Describe(out);
    EXPECT_STREQ(out.step, "recording the new file");
    EXPECT_EQ(out.reason, "journal is read-only");
    journal_.refuse = false;

    // A read-only target is not written over.
    ASSERT_EQ(::chmod(Case("DIR/COPY.DAT").c_str(), 0444), 0);
    out = Copy(expected);
    EXPECT_EQ(out.result, CopyResult::kFailed) << Describe(out);
    EXPECT_EQ(out.cause, platform::DosError::kAccessDenied);
    EXPECT_EQ(out.reason, "read-only");
    ASSERT_EQ(::chmod(Case("DIR/COPY.DAT").c_str(), 0644), 0);

    // A source or target folder that is not there.
    out = Copy({}, RightsRule::kFromSource, "C:\\NONE\\SRC.DAT");
    EXPECT_EQ(out.result, CopyResult::kFailed) << Describe(out);
    EXPECT_EQ(out.cause, platform::DosError::kPathNotFound);
    out = Copy({}, RightsRule::kFromSource, "C:\\MISSING.DAT");
    EXPECT_EQ(out.result, CopyResult::kFailed) << Describe(out);
    EXPECT_EQ(out.cause, platform::DosError::kFileNotFound);
    EXPECT_STREQ(out.step, "opening the source");
    out = Copy({}, RightsRule::kFromSource, kSource, "A:\\NODIR\\COPY.DAT");
    EXPECT_EQ(out.result, CopyResult::kFailed) << Describe(out);
    EXPECT_EQ(out.cause, platform::DosError::kPathNotFound);
    EXPECT_FALSE(HostExists(Case("NODIR")));

    EXPECT_EQ(ReadHostFile(Case("DIR/COPY.DAT")), "keep me");
    ExpectNothingLeft(Case("DIR"));
}

// A tmpfs of 64 KiB mounted on a folder of the briefcase drive, where root
// may mount.
class SmallDisk {
  public:
    explicit SmallDisk(std::string folder) : folder_(std::move(folder)) {
        kwtest::MakeHostDirs(folder_);
        mounted_ = ::mount("tmpfs", folder_.c_str(), "tmpfs", 0, "size=64k,mode=0755") == 0;
        if (!mounted_) why_ = std::strerror(errno);
    }
    ~SmallDisk() {
        if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    bool Mounted() const { return mounted_; }
    const std::string& Why() const { return why_; }

  private:
    std::string folder_;
    std::string why_;
    bool mounted_ = false;
};

TEST_F(CheckedCopyTest, AFullDiskFailsWithItsCauseAndLeavesNothing) {
    SmallDisk disk(Case("SMALL"));
    if (!disk.Mounted()) GTEST_SKIP() << "cannot mount a tmpfs here: " << disk.Why();
    platform::ReleaseDriveHandles();
    Put(Case("SMALL/COPY.DAT"), "the copy that was there", transfer_test::kMonday);
    const TargetExpectation expected = Expect(Case("SMALL/COPY.DAT"));

    const CopyOutcome out = Copy(expected, RightsRule::kFromSource, kSource, "A:\\SMALL\\COPY.DAT");
    EXPECT_EQ(out.result, CopyResult::kFailed) << Describe(out);
    EXPECT_EQ(out.cause, platform::DosError::kDiskFull);
    EXPECT_STREQ(out.step, "writing");
    EXPECT_EQ(ReadHostFile(Case("SMALL/COPY.DAT")), "the copy that was there");
    ExpectNothingLeft(Case("SMALL"));
    platform::ReleaseDriveHandles();
}

}  // namespace
