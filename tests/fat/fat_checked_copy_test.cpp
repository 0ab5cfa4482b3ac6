// The checked copy of sync on a FAT stick: a new copy written under its own
// name (fusefat damages folders it renames into), a replacement through a
// temporary name, both read back and verified, and copies brought back to the
// office without the stick's blanket permission bits.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "briefcase/common/progress_observer.h"
#include "briefcase/sync/checked_copy.h"
#include "briefcase/sync/content_hash.h"
#include "briefcase/sync/write_journal.h"
#include "fat_stick_fixture.h"
#include "platform/replacement.h"

namespace {

using fattest::Entries;
using fattest::FatStickTest;
using kwdll::sync::CheckedCopy;
using kwdll::sync::CopyOutcome;
using kwdll::sync::CopyResult;
using kwdll::sync::RightsRule;
using kwdll::sync::TargetExpectation;

class Journal final : public kwdll::sync::WriteJournal {
  public:
    bool Starting(const std::string& written, const std::string& target, std::string*) override {
        started.emplace_back(written, target);
        ++open;
        return true;
    }
    void Finished(const std::string&) override { --open; }

    std::vector<std::pair<std::string, std::string>> started;
    int open = 0;
};

mode_t ModeOf(const std::string& host) {
    struct stat st {};
    EXPECT_EQ(::stat(host.c_str(), &st), 0) << host;
    return st.st_mode & 0777;
}

using FatCheckedCopyTest = FatStickTest;

TEST_P(FatCheckedCopyTest, NewCopiesAndReplacementsAreVerified) {
    const std::string first = kwtest::Pattern(150 * 1024, 1);
    Put(Office("REPORT.DOC"), first, fattest::At(9, 0, 0));
    kwtest::MakeHostDirs(Stick("BRIEFCAS"));
    Journal journal;

    // A new copy goes in under its own name: the exclusive create is the check.
    CopyOutcome out = CheckedCopy("C:\\REPORT.DOC", "A:\\BRIEFCAS\\REPORT.DOC", {},
                                  RightsRule::kFromSource, &journal);
    ASSERT_EQ(out.result, CopyResult::kDone) << out.step << " " << out.cause;
    ASSERT_EQ(journal.started.size(), 1u);
    EXPECT_EQ(journal.started[0].first, "A:\\BRIEFCAS\\REPORT.DOC");
    EXPECT_EQ(kwtest::ReadHostFile(Stick("BRIEFCAS/REPORT.DOC")), first);
    EXPECT_EQ(StampOf(Stick("BRIEFCAS/REPORT.DOC")), Packed(fattest::At(9, 0, 0)));
    EXPECT_EQ(out.hash, kwdll::sync::ContentHash("A:\\BRIEFCAS\\REPORT.DOC"));
    EXPECT_EQ(journal.open, 0);

    // The office edits it; the copy on the stick is replaced through a
    // temporary name, checked against the state just written.
    const TargetExpectation expected{out.written, out.hash};
    const std::string second = kwtest::Pattern(90 * 1024, 2);
    Put(Office("REPORT.DOC"), second, fattest::At(11, 30, 0));
    out = CheckedCopy("C:\\REPORT.DOC", "A:\\BRIEFCAS\\REPORT.DOC", expected,
                      RightsRule::kFromSource, &journal);
    ASSERT_EQ(out.result, CopyResult::kDone) << out.step << " " << out.cause;
    ASSERT_EQ(journal.started.size(), 2u);
    EXPECT_TRUE(platform::IsReplacementName(journal.started[1].first.substr(12)))
        << journal.started[1].first;
    EXPECT_EQ(kwtest::ReadHostFile(Stick("BRIEFCAS/REPORT.DOC")), second);
    // The rename did not take the time of the rename.
    EXPECT_EQ(StampOf(Stick("BRIEFCAS/REPORT.DOC")), Packed(fattest::At(11, 30, 0)));
    EXPECT_EQ(out.hash, kwdll::sync::ContentHash("C:\\REPORT.DOC"));
    EXPECT_EQ(Entries(Stick("BRIEFCAS")), std::set<std::string>{"REPORT.DOC"});
    EXPECT_EQ(journal.open, 0);

    // A stale expectation is refused on FAT too.
    out = CheckedCopy("C:\\REPORT.DOC", "A:\\BRIEFCAS\\REPORT.DOC", expected,
                      RightsRule::kFromSource, &journal);
    EXPECT_EQ(out.result, CopyResult::kTargetChanged);
    EXPECT_EQ(kwtest::ReadHostFile(Stick("BRIEFCAS/REPORT.DOC")), second);
    EXPECT_EQ(Entries(Stick("BRIEFCAS")), std::set<std::string>{"REPORT.DOC"});
}

// Appends to a file at the copy's first block.
class GrowAtFirstBlock final : public kwdll::ProgressObserver {
  public:
    explicit GrowAtFirstBlock(std::string host) : host_(std::move(host)) {
        previous_ = kwdll::SetProgressObserver(this);
    }
    ~GrowAtFirstBlock() override { kwdll::SetProgressObserver(previous_); }
    void OnFileBytes(const char*, uint64_t, uint64_t) override {
        if (std::exchange(done_, true)) return;
        const int fd = ::open(host_.c_str(), O_WRONLY | O_APPEND);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, "more", 4), 4);
        ::close(fd);
    }

  private:
    std::string host_;
    bool done_ = false;
    kwdll::ProgressObserver* previous_ = nullptr;
};

TEST_P(FatCheckedCopyTest, ACopyWrittenInPlaceThatFailsIsRemoved) {
    // What a mailbox does while it is copied: the new copy, written under its
    // own name, must not stay behind half-written.
    Put(Office("MAIL.BOX"), kwtest::Pattern(200 * 1024, 3), fattest::At(9, 0, 0));
    Journal journal;
    CopyOutcome out;
    {
        GrowAtFirstBlock grow(Office("MAIL.BOX"));
        out = CheckedCopy("C:\\MAIL.BOX", "A:\\MAIL.BOX", {}, RightsRule::kFromSource, &journal);
    }
    EXPECT_EQ(out.result, CopyResult::kSourceChanged);
    ASSERT_EQ(journal.started.size(), 1u);
    EXPECT_EQ(journal.started[0].first, "A:\\MAIL.BOX");
    EXPECT_EQ(journal.open, 0);
    EXPECT_EQ(Entries(drives_.Host('A')), std::set<std::string>{});
}

TEST_P(FatCheckedCopyTest, TheSticksBitsNeverReachTheOffice) {
    Put(Stick("NOTES.TXT"), "from the stick", fattest::At(8, 0, 0));
    Put(Office("PRIVATE.TXT"), "old office text", fattest::At(7, 0, 0));
    ASSERT_EQ(::chmod(Office("PRIVATE.TXT").c_str(), 0600), 0);
    const mode_t previous = ::umask(022);

    // A new office file: what any new file gets under the umask.
    CopyOutcome out =
        CheckedCopy("A:\\NOTES.TXT", "C:\\NOTES.TXT", {}, RightsRule::kKeepTarget, nullptr);
    EXPECT_EQ(out.result, CopyResult::kDone) << out.step << " " << out.cause;
    EXPECT_EQ(ModeOf(Office("NOTES.TXT")), 0644u);

    // An existing private one stays private.
    const std::optional<kwdll::sync::HashedFile> office = kwdll::sync::HashFile("C:\\PRIVATE.TXT");
    ASSERT_TRUE(office.has_value());
    out = CheckedCopy("A:\\NOTES.TXT", "C:\\PRIVATE.TXT", {office->stamp, office->hash},
                      RightsRule::kKeepTarget, nullptr);
    EXPECT_EQ(out.result, CopyResult::kDone) << out.step << " " << out.cause;
    EXPECT_EQ(kwtest::ReadHostFile(Office("PRIVATE.TXT")), "from the stick");
    EXPECT_EQ(ModeOf(Office("PRIVATE.TXT")), 0600u);
    ::umask(previous);
}

FAT_STICK_TYPES(FatCheckedCopyTest);

}  // namespace
