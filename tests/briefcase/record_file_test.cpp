// The sync record's safe opening on real files: every kind of damaged or
// misplaced record refused (and left as it was), links never followed,
// another process's lock waited for and then refused, the old format opened
// as it is, full and read-only media reported with the system's reason. And
// the write journal: what a killed process was writing is found and removed
// by the next one.
#include "briefcase/sync/record_file.h"

#include "briefcase/sync/journal_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/host_files.h"
#include "support/temp_drives.h"

namespace {

namespace fs = std::filesystem;
using kwdll::sync::JournalFile;
using kwdll::sync::OpenRecordDatabase;
using kwdll::sync::RecordAccess;
using kwdll::sync::RecordDatabase;
using kwdll::sync::RecordTrouble;
using kwtest::ReadHostFile;
using kwtest::WriteHostFile;

// The briefcase root as the library names it. Each fixture maps drive A to a fresh host folder.
constexpr const char* kRoot = "A:\\BC";
// The application_id written into records of format 2 and 3 here. A different id makes a record
// foreign, as the 1234 case shows.
constexpr int kOurApplicationId = 0x4B574243;

// Turns the trouble into words, so a failed EXPECT_EQ prints a name rather than an enum number.
// "?" covers any value outside the list.
const char* TroubleName(RecordTrouble trouble) {
    switch (trouble) {
        case RecordTrouble::kNone:
            return "none";
        case RecordTrouble::kMissing:
            return "missing";
        case RecordTrouble::kBusy:
            return "busy";
        case RecordTrouble::kNotAFile:
            return "not a file";
        case RecordTrouble::kForeign:
            return "foreign";
        case RecordTrouble::kNewerFormat:
            return "newer format";
        case RecordTrouble::kDamaged:
            return "damaged";
        case RecordTrouble::kUnusable:
            return "unusable";
    }
    return "?";
}

// Runs SQL on a database file with SQLite itself, as another program would.
void RunSql(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    // Opening creates the file if it is absent. Because ASSERT returns only from this void
    // function, callers check HasFatalFailure afterwards.
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK) << path;
    char* message = nullptr;
    const int result = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
    const std::string words = message != nullptr ? message : "";
    sqlite3_free(message);
    // The handle is closed and SQLite's message copied and freed before the result is asserted, so
    // a failure leaves nothing open.
    sqlite3_close(db);
    ASSERT_EQ(result, SQLITE_OK) << words;
}

// One integer or text answer of SQL on a database file.
std::string Ask(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    std::string answer;
    // Opened read-only, so asking never creates or changes the file. A file that cannot be opened
    // gives an empty answer.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_exec(
            db, sql.c_str(),
            [](void* out, int count, char** values, char**) {
                for (int i = 0; i < count; ++i) {
                    *static_cast<std::string*>(out) += values[i] != nullptr ? values[i] : "NULL";
                    *static_cast<std::string*>(out) += i + 1 < count ? "|" : ";";
                }
                // Returning 0 lets sqlite3_exec go on to the next row and the next statement.
                return 0;
            },
            &answer, nullptr);
    }
    // Closed even when opening failed, since SQLite can hand back a handle then. Closing a null
    // handle is harmless.
    sqlite3_close(db);
    return answer;
}

// Format 2's table: the office file's date, time and size, the copy's date, time and size, and a
// hash, keyed by the office path.
std::string CopiesOfFormat2() {
    return "CREATE TABLE copies(office_path TEXT PRIMARY KEY, office_date INTEGER NOT NULL,"
           " office_time INTEGER NOT NULL, office_size INTEGER NOT NULL,"
           " copy_date INTEGER NOT NULL, copy_time INTEGER NOT NULL,"
           " copy_size INTEGER NOT NULL, hash INTEGER NOT NULL)";
}

// A record of this format holding rows rows (enough of them to fill pages).
void MakeRecordOfFormat2(const std::string& path, int rows) {
    // A recursive CTE counts i from 1 to rows and inserts one row for each: path
    // C:\WORK\FILE<i>.DOC, every number i, and hash i*7919. With 2000 rows this fills many pages.
    // The id and user_version 2 mark the file as format 2.
    RunSql(path, "PRAGMA application_id = " + std::to_string(kOurApplicationId) +
                     "; PRAGMA user_version = 2; " + CopiesOfFormat2() +
                     "; WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                     std::to_string(rows) +
                     ") INSERT INTO copies SELECT 'C:\\WORK\\FILE' || i || '.DOC', i, i, i, i, i,"
                     " i, i * 7919 FROM n");
}

// The record as the first sync builds wrote it.
void MakeRecordOfFormat1(const std::string& path, int version) {
    RunSql(path, "PRAGMA user_version = " + std::to_string(version) +
                     "; CREATE TABLE copies(office_path TEXT PRIMARY KEY,"
                     " date INTEGER NOT NULL, time INTEGER NOT NULL,"
                     " size INTEGER NOT NULL, hash INTEGER NOT NULL);"
                     " INSERT INTO copies VALUES('C:\\W\\A.TXT', 22000, 1000, 5, 42)");
}

// A briefcase A:\BC on a temporary drive A.
class RecordFixture {
  public:
    // The drive map lasts as long as the fixture. The BC folder is made up front, so cases differ
    // only in what sits at the record's place.
    RecordFixture() : drives_({'A'}) { kwtest::MakeHostDirs(Root()); }
    std::string Root() const { return drives_.HostPath('A', "BC"); }
    // The record's host path, directly in the briefcase root.
    std::string Record() const { return Root() + "/.briefcase-sync.db"; }
    // A place outside the briefcase, for a user's own files.
    std::string Outside(const std::string& name) const { return drives_.Base() + "/" + name; }

  private:
    kwtest::TempDrives drives_;
};

// Opens the record of A:\BC. The default wait of 0 refuses a locked record at once, and the notice
// is empty unless a test passes one.
RecordDatabase Open(RecordAccess access, std::chrono::seconds wait = std::chrono::seconds(0),
                    const kwdll::sync::BusyNotice& notice = {}) {
    return OpenRecordDatabase(kRoot, access, wait, notice);
}

// Every file below a folder with its bytes, to see that nothing changed.
std::string Snapshot(const std::string& folder) {
    // Lists every path below the folder, with a link's target or a file's bytes. Any entry made,
    // changed or removed changes the text. Folders add only their path.
    std::string listing;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        listing += entry.path().string();
        if (entry.is_symlink()) {
            listing += " -> " + fs::read_symlink(entry.path()).string();
        } else if (entry.is_regular_file()) {
            listing += " = " + ReadHostFile(entry.path().string());
        }
        listing += "\n";
    }
    return listing;
}

// One way the record's place can be wrong, with the trouble and the reason fragment it must give.
struct MisplacedCase {
    const char* name;
    std::function<void(const RecordFixture&)> make;
    RecordTrouble expected;
    const char* reasonHas;  // a fragment of the reason (SQLite's or our words)
};

TEST(RecordFile, DamagedOrMisplacedRecordsAreRefusedAndLeftAsTheyWere) {
    // Each case runs twice, for reading and for writing, in a fresh fixture. It must give no
    // handle, a reason naming the record's host path and the fragment, no change on disk, and
    // advice to move the file aside to ".bad".
    const std::vector<MisplacedCase> cases = {
        {"garbage",
         [](const RecordFixture& f) { WriteHostFile(f.Record(), kwtest::Pattern(8192)); },
         RecordTrouble::kDamaged, "not a database"},
        {"zeroed",
         [](const RecordFixture& f) { WriteHostFile(f.Record(), std::string(8192, '\0')); },
         RecordTrouble::kDamaged, "not a database"},
        {"truncated to its first pages",
         [](const RecordFixture& f) {
             MakeRecordOfFormat2(f.Record(), 2000);
             // With 2000 rows, keeping the first third leaves a valid header with pages missing.
             // The empty fragment is found in any reason.
             fs::resize_file(f.Record(), fs::file_size(f.Record()) / 3);
         },
         RecordTrouble::kDamaged, ""},
        {"a page in the middle zeroed",
         [](const RecordFixture& f) {
             MakeRecordOfFormat2(f.Record(), 2000);
             std::string bytes = ReadHostFile(f.Record());
             // Pages are taken as 4096 bytes. The size check puts page 5 (bytes 20480 to 24575)
             // well inside the file before it is zeroed, so the header still reads and only an
             // integrity check finds the damage.
             ASSERT_GT(bytes.size(), 8 * 4096u);
             bytes.replace(5 * 4096, 4096, std::string(4096, '\0'));
             WriteHostFile(f.Record(), bytes);
         },
         RecordTrouble::kDamaged, "integrity"},
        {"a table of copies with other columns",
         [](const RecordFixture& f) {
             // The copies table has the right name and key but other columns under user_version 1.
             // This is damaged, not format 1.
             RunSql(f.Record(),
                    "PRAGMA user_version = 1; CREATE TABLE copies(office_path TEXT"
                    " PRIMARY KEY, owner TEXT, note TEXT)");
         },
         RecordTrouble::kDamaged, "other columns"},
        {"another program's database with its own table",
         [](const RecordFixture& f) {
             // No application id and no copies table, only the program's own table. This is
             // foreign, and the reason names that table.
             RunSql(f.Record(), "CREATE TABLE notes(body TEXT); INSERT INTO notes VALUES('mine')");
         },
         RecordTrouble::kForeign, "notes"},
        {"another program's application id",
         [](const RecordFixture& f) {
             // The format 2 table under another application id is foreign by the id alone, and the
             // reason names 1234.
             RunSql(f.Record(), "PRAGMA application_id = 1234; " + CopiesOfFormat2());
         },
         RecordTrouble::kForeign, "1234"},
        {"a newer format",
         [](const RecordFixture& f) {
             MakeRecordOfFormat2(f.Record(), 4);
             // user_version 4 is above what this library opens, so the reason must name "format 4"
             // whatever tables are present.
             RunSql(f.Record(), "PRAGMA user_version = 4; CREATE TABLE moves(a, b)");
         },
         RecordTrouble::kNewerFormat, "format 4"},
        {"a folder", [](const RecordFixture& f) { kwtest::MakeHostDirs(f.Record()); },
         RecordTrouble::kNotAFile, "folder"},
        {"a FIFO", [](const RecordFixture& f) { ASSERT_EQ(mkfifo(f.Record().c_str(), 0600), 0); },
         RecordTrouble::kNotAFile, "plain file"},
        {"a link to a user's SQLite file",
         [](const RecordFixture& f) {
             RunSql(f.Outside("user.db"), "CREATE TABLE notes(body TEXT)");
             // A link is refused whatever it leads to: a user's database, one of our records, or
             // nothing at all. The snapshot shows the linked file untouched.
             fs::create_symlink(f.Outside("user.db"), f.Record());
         },
         RecordTrouble::kNotAFile, "symbolic link"},
        {"a link to a record of ours",
         [](const RecordFixture& f) {
             MakeRecordOfFormat2(f.Outside("elsewhere.db"), 3);
             fs::create_symlink(f.Outside("elsewhere.db"), f.Record());
         },
         RecordTrouble::kNotAFile, "symbolic link"},
        {"a dangling link",
         [](const RecordFixture& f) { fs::create_symlink(f.Outside("made.db"), f.Record()); },
         RecordTrouble::kNotAFile, "symbolic link"},
        {"a dangling link in place of its journal",
         [](const RecordFixture& f) {
             MakeRecordOfFormat2(f.Record(), 3);
             // The record itself is sound, but the journal's path beside it, the record's name
             // plus "-journal", is checked too. The reason names the journal.
             fs::create_symlink(f.Outside("made.db"), f.Record() + "-journal");
         },
         RecordTrouble::kNotAFile, "journal"},
    };
    for (const MisplacedCase& c : cases) {
        for (const RecordAccess access : {RecordAccess::kRead, RecordAccess::kWrite}) {
            SCOPED_TRACE(std::string(c.name) +
                         (access == RecordAccess::kRead ? ", reading" : ", writing"));
            RecordFixture f;
            c.make(f);
            // A fatal ASSERT inside make, such as a failed mkfifo, returns only from the lambda.
            // This stops the test instead of checking a half-made case.
            if (testing::Test::HasFatalFailure()) return;
            // The snapshot is taken two levels above the root, so it covers the files outside the
            // briefcase that links lead to.
            const std::string before = Snapshot(fs::path(f.Root()).parent_path().parent_path());
            const RecordDatabase record = Open(access);
            EXPECT_EQ(TroubleName(record.trouble), std::string(TroubleName(c.expected)));
            EXPECT_EQ(record.db, nullptr);
            EXPECT_NE(record.reason.find(f.Record()), std::string::npos) << record.reason;
            EXPECT_NE(record.reason.find(c.reasonHas), std::string::npos) << record.reason;
            // Nothing was added, repaired or created, here or where a link leads.
            EXPECT_EQ(Snapshot(fs::path(f.Root()).parent_path().parent_path()), before);
            // RecordAdvice gets only the trouble and the DOS root, yet names the host path in a mv
            // command.
            const std::string advice = kwdll::sync::RecordAdvice(record.trouble, kRoot);
            EXPECT_NE(advice.find("mv '" + f.Record() + "' '" + f.Record() + ".bad'"),
                      std::string::npos)
                << advice;
        }
    }
}

TEST(RecordFile, MissingRecordIsReportedByReadingAndMadeByWriting) {
    RecordFixture f;
    // A read of a missing record is told kMissing and makes no file.
    RecordDatabase read = Open(RecordAccess::kRead);
    EXPECT_EQ(read.trouble, RecordTrouble::kMissing) << read.reason;
    EXPECT_FALSE(kwtest::HostExists(f.Record()));

    RecordDatabase made = Open(RecordAccess::kWrite);
    // A write makes the record: created is true and format is 0 for a new file.
    ASSERT_EQ(made.trouble, RecordTrouble::kNone) << made.reason;
    EXPECT_TRUE(made.created);
    EXPECT_EQ(made.format, 0);
    // The write open leaves a transaction open. COMMIT succeeds only inside one, so this also
    // checks that Open began it.
    ASSERT_EQ(sqlite3_exec(made.db.get(),
                           "INSERT INTO copies VALUES('C:\\W\\A.TXT', 1, 2, 3, 4, 5, 6, 7); COMMIT",
                           nullptr, nullptr, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(made.db.get());
    // Closing the handle first lets Ask read the committed file with no lock held.
    made.db.reset();
    // A new record gets our id and user_version 3, and takes the 8-column row as written.
    EXPECT_EQ(Ask(f.Record(), "PRAGMA application_id; PRAGMA user_version"),
              std::to_string(kOurApplicationId) + ";3;");
    EXPECT_EQ(Ask(f.Record(), "SELECT * FROM copies"), "C:\\W\\A.TXT|1|2|3|4|5|6|7;");

    RecordDatabase again = Open(RecordAccess::kRead);
    ASSERT_EQ(again.trouble, RecordTrouble::kNone) << again.reason;
    EXPECT_FALSE(again.created);
    // A later read reports format 3 for what it made, and created is false.
    EXPECT_EQ(again.format, 3);
}

TEST(RecordFile, EmptyFileLeftByAStoppedFirstCommandIsNoRecordYet) {
    RecordFixture f;
    // A zero-length file counts as no record yet: missing for reading, and made from scratch for
    // writing.
    WriteHostFile(f.Record(), "");
    EXPECT_EQ(Open(RecordAccess::kRead).trouble, RecordTrouble::kMissing);
    const RecordDatabase made = Open(RecordAccess::kWrite);
    ASSERT_EQ(made.trouble, RecordTrouble::kNone) << made.reason;
    EXPECT_TRUE(made.created);
}

TEST(RecordFile, FirstFormatOpensAsItIsForTheCallerToBringUp) {
    // user_version 0 and 1 both open as format 1 for reading and for writing. Neither open changes
    // the rows or the user_version, which are left for the caller to bring up.
    for (const int version : {0, 1}) {
        SCOPED_TRACE("user_version " + std::to_string(version));
        RecordFixture f;
        MakeRecordOfFormat1(f.Record(), version);
        for (const RecordAccess access : {RecordAccess::kRead, RecordAccess::kWrite}) {
            const RecordDatabase record = Open(access);
            ASSERT_EQ(record.trouble, RecordTrouble::kNone) << record.reason;
            EXPECT_EQ(record.format, 1);
            EXPECT_FALSE(record.created);
        }
        EXPECT_EQ(Ask(f.Record(), "SELECT * FROM copies"), "C:\\W\\A.TXT|22000|1000|5|42;");
        EXPECT_EQ(Ask(f.Record(), "PRAGMA user_version"), std::to_string(version) + ";");
    }
}

// A second process holding the record's lock until told to let go.
class LockHolder {
  public:
    // sql: "BEGIN IMMEDIATE" (a writing command) or "BEGIN EXCLUSIVE" (one
    // that is committing).
    LockHolder(const std::string& path, const char* sql) {
        // Two pipes. The child reports through ready whether it got the lock, then blocks on
        // release until the parent closes its end, and then commits and exits.
        int ready[2];
        int release[2];
        if (pipe(ready) != 0 || pipe(release) != 0) return;
        pid_ = fork();
        // The forked child. It ends with _exit, so the test process's exit handlers and gtest's
        // teardown do not run in this copy.
        if (pid_ == 0) {
            close(ready[0]);
            close(release[1]);
            sqlite3* db = nullptr;
            const bool held = sqlite3_open(path.c_str(), &db) == SQLITE_OK &&
                              sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
            const char answer = held ? 'y' : 'n';
            if (write(ready[1], &answer, 1) != 1) _exit(1);
            char ignored;
            while (read(release[0], &ignored, 1) > 0) {
            }
            sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
            sqlite3_close(db);
            _exit(0);
        }
        close(ready[1]);
        close(release[0]);
        release_ = release[1];
        char answer = 'n';
        // Blocks until the child has taken the lock or failed to, so the test never starts before
        // the lock is held.
        held_ = read(ready[0], &answer, 1) == 1 && answer == 'y';
        close(ready[0]);
    }
    ~LockHolder() { Release(); }
    bool Held() const { return held_; }
    // Closing release lets the child commit and exit, and waitpid reaps it, so the lock is gone
    // when this returns. Both fields become -1, so a second call does nothing.
    void Release() {
        if (release_ >= 0) close(release_);
        release_ = -1;
        if (pid_ > 0) waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

  private:
    pid_t pid_ = -1;
    int release_ = -1;
    bool held_ = false;
};

TEST(RecordFile, AnotherCommandsLockIsWaitedForWithNoticesThenRefused) {
    RecordFixture f;
    MakeRecordOfFormat2(f.Record(), 3);
    struct BusyCase {
        const char* lock;
        RecordAccess access;
        RecordTrouble expected;
    };
    // Each case takes a lock in another process and opens with a 2 s limit. A writer is kept out
    // by BEGIN IMMEDIATE, a reader only by BEGIN EXCLUSIVE.
    const std::vector<BusyCase> cases = {
        {"BEGIN IMMEDIATE", RecordAccess::kWrite, RecordTrouble::kBusy},
        // Another writer does not keep a reader out until it commits...
        {"BEGIN IMMEDIATE", RecordAccess::kRead, RecordTrouble::kNone},
        // ...and one that never ends its commit keeps it out only for the wait.
        {"BEGIN EXCLUSIVE", RecordAccess::kRead, RecordTrouble::kBusy},
    };
    for (const BusyCase& c : cases) {
        SCOPED_TRACE(std::string(c.lock) +
                     (c.access == RecordAccess::kRead ? ", reading" : ", writing"));
        LockHolder holder(f.Record(), c.lock);
        ASSERT_TRUE(holder.Held());
        std::vector<int> notices;
        const auto start = std::chrono::steady_clock::now();
        const RecordDatabase record = Open(c.access, std::chrono::seconds(2),
                                           [&](int seconds) { notices.push_back(seconds); });
        const auto waited = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(TroubleName(record.trouble), std::string(TroubleName(c.expected)))
            << record.reason;
        if (c.expected == RecordTrouble::kBusy) {
            // The refusal comes no sooner than the 2 s limit and well before 5 s. A notice is
            // given at each whole second waited before the limit, so 2 s gives just {1}.
            EXPECT_GE(waited, std::chrono::seconds(2));
            EXPECT_LT(waited, std::chrono::seconds(5));
            EXPECT_EQ(notices, std::vector<int>{1});
            // Advice for a busy record mentions another command.
            EXPECT_NE(kwdll::sync::RecordAdvice(record.trouble, kRoot).find("Another"),
                      std::string::npos);
        }
    }
}

TEST(RecordFile, LockLetGoDuringTheWaitIsTaken) {
    RecordFixture f;
    MakeRecordOfFormat2(f.Record(), 3);
    LockHolder holder(f.Record(), "BEGIN IMMEDIATE");
    ASSERT_TRUE(holder.Held());
    std::vector<int> notices;
    const RecordDatabase record =
        Open(RecordAccess::kWrite, std::chrono::seconds(30), [&](int seconds) {
            notices.push_back(seconds);
            if (seconds == 2) holder.Release();
        });
    ASSERT_EQ(record.trouble, RecordTrouble::kNone) << record.reason;
    EXPECT_EQ(notices, (std::vector<int>{1, 2}));
    EXPECT_EQ(record.format, 2);
}

// A file system of its own at the briefcase's folder, which only root may
// mount: a small tmpfs, or the folder itself again, read-only.
class TestMount {
  public:
    // An empty option string selects the read-only bind mount instead of a tmpfs.
    static constexpr const char* kReadOnly = "";
    TestMount(const std::string& folder, const char* tmpfsOptions) : folder_(folder) {
        // Without root nothing is mounted and Mounted() stays false, so the tests skip.
        if (geteuid() != 0) return;
        if (*tmpfsOptions != '\0') {
            mounted_ = mount("tmpfs", folder.c_str(), "tmpfs", 0, tmpfsOptions) == 0;
        } else if (mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) == 0) {
            mounted_ = true;
            readOnly_ = mount(nullptr, folder.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY,
                              nullptr) == 0;
        }
    }
    ~TestMount() {
        // MNT_DETACH unmounts lazily, so it succeeds even while something still uses the folder.
        if (mounted_) umount2(folder_.c_str(), MNT_DETACH);
    }
    TestMount(const TestMount&) = delete;
    TestMount& operator=(const TestMount&) = delete;
    bool Mounted() const { return mounted_; }
    bool ReadOnly() const { return readOnly_; }

  private:
    std::string folder_;
    bool mounted_ = false;
    bool readOnly_ = false;
};

TEST(RecordFile, FullStickIsUnusableWithTheSystemsReason) {
    RecordFixture f;
    TestMount stick(f.Root(), "size=256k");
    if (!stick.Mounted()) GTEST_SKIP() << "mounting a small tmpfs needs root";
    // Filled to the last block by a user's file.
    const int fd = open((f.Root() + "/filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    const std::string block(4096, 'x');
    // A short last write is accepted. The loop ends only when write gives 0 or -1, as on a full
    // device.
    while (write(fd, block.data(), block.size()) > 0) {
    }
    close(fd);
    const RecordDatabase record = Open(RecordAccess::kWrite);
    EXPECT_EQ(TroubleName(record.trouble), std::string("unusable"));
    EXPECT_NE(record.reason.find("full"), std::string::npos) << record.reason;
    EXPECT_NE(kwdll::sync::RecordAdvice(record.trouble, kRoot).find("free some space"),
              std::string::npos);
}

TEST(RecordFile, ReadOnlyMediumIsUnusableForWritingAndReadableForReading) {
    for (const bool withRecord : {false, true}) {
        SCOPED_TRACE(withRecord ? "a record there" : "no record yet");
        RecordFixture f;
        if (withRecord) MakeRecordOfFormat2(f.Record(), 3);
        TestMount readOnly(f.Root(), TestMount::kReadOnly);
        // GTEST_SKIP inside the loop ends the whole test, both cases.
        if (!readOnly.Mounted()) GTEST_SKIP() << "a read-only bind mount needs root";
        ASSERT_TRUE(readOnly.ReadOnly());
        const RecordDatabase written = Open(RecordAccess::kWrite);
        EXPECT_EQ(TroubleName(written.trouble), std::string("unusable"));
        // The fragment "ead-only" matches both "Read-only" and "read-only".
        EXPECT_NE(written.reason.find("ead-only"), std::string::npos) << written.reason;
        // Reading still works on the read-only medium: it finds the record when there is one and
        // reports it missing otherwise.
        EXPECT_EQ(Open(RecordAccess::kRead).trouble,
                  withRecord ? RecordTrouble::kNone : RecordTrouble::kMissing);
    }
}

std::string JournalPath(const RecordFixture& f) {
    // The journal sits beside the record in the briefcase root.
    return f.Root() + "/.briefcase-sync.journal";
}

std::unique_ptr<JournalFile> OpenJournal() {
    std::string error;
    // A null journal is recorded as a failure with the error, but it is still returned, so callers
    // check it.
    std::unique_ptr<JournalFile> journal = JournalFile::Open(kRoot, &error);
    EXPECT_NE(journal, nullptr) << error;
    return journal;
}

TEST(JournalFile, WhatAKilledProcessWasWritingIsFoundAndRemoved) {
    RecordFixture f;
    kwtest::MakeHostDirs(f.Root() + "/C");
    WriteHostFile(f.Root() + "/C/DONE.DOC", "old copy");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // Three writes in the child. REPORT goes through a temporary and is never finished. DONE goes
    // through a temporary that is renamed into place and finished. BIG is written in place, with
    // the same temporary and target, and is never finished.
    if (child == 0) {
        // A copy to a temporary, one finished and renamed into place, and one
        // written in place (as on a FAT stick through FUSE); killed mid-way.
        std::string error;
        std::unique_ptr<JournalFile> journal = JournalFile::Open(kRoot, &error);
        if (journal == nullptr ||
            !journal->Starting("A:\\BC\\C\\~KW00001.TMP", "A:\\BC\\C\\REPORT.DOC", &error)) {
            _exit(2);
        }
        WriteHostFile(f.Root() + "/C/~KW00001.TMP", "half of the rep");
        if (!journal->Starting("A:\\BC\\C\\~KW00002.TMP", "A:\\BC\\C\\DONE.DOC", &error)) _exit(2);
        WriteHostFile(f.Root() + "/C/~KW00002.TMP", "new copy");
        fs::rename(f.Root() + "/C/~KW00002.TMP", f.Root() + "/C/DONE.DOC");
        journal->Finished("A:\\BC\\C\\~KW00002.TMP");
        if (!journal->Starting("A:\\BC\\C\\BIG.DOC", "A:\\BC\\C\\BIG.DOC", &error)) _exit(2);
        WriteHostFile(f.Root() + "/C/BIG.DOC", "the first megab");
        // SIGKILL runs no destructors or handlers, so only what the journal had already put on the
        // file survives. _exit(3) runs only if kill failed.
        kill(getpid(), SIGKILL);
        _exit(3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The child must have died by SIGKILL, not by _exit(2) after a failed journal call.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;

    const std::vector<JournalFile::Leftover> expected = {
        {"A:\\BC\\C\\~KW00001.TMP", "A:\\BC\\C\\REPORT.DOC"},
        {"A:\\BC\\C\\BIG.DOC", "A:\\BC\\C\\BIG.DOC"},
    };
    {
        std::unique_ptr<JournalFile> journal = OpenJournal();
        ASSERT_NE(journal, nullptr);
        // Reading leftovers removes nothing, as the second open shows.
        EXPECT_EQ(journal->Leftovers(), expected);
    }
    // Not cleaned: the next command sees them again.
    std::unique_ptr<JournalFile> journal = OpenJournal();
    ASSERT_NE(journal, nullptr);
    ASSERT_EQ(journal->Leftovers(), expected);
    std::vector<std::string> problems;
    // Clean deletes each leftover's temporary and returns what it settled. For BIG the
    // half-written file itself goes, since its temporary and target are the same. DONE.DOC,
    // finished before the kill, keeps the new copy.
    EXPECT_EQ(journal->Clean(&problems), expected);
    EXPECT_TRUE(problems.empty()) << problems.front();
    EXPECT_TRUE(journal->Leftovers().empty());
    EXPECT_FALSE(kwtest::HostExists(f.Root() + "/C/~KW00001.TMP"));
    EXPECT_FALSE(kwtest::HostExists(f.Root() + "/C/BIG.DOC"));
    EXPECT_EQ(ReadHostFile(f.Root() + "/C/DONE.DOC"), "new copy");
    // After cleaning, the journal ends with a "=" line. A fresh open reads that as settled and
    // finds no leftovers.
    EXPECT_TRUE(ReadHostFile(JournalPath(f)).ends_with("=\n")) << "settled";
    journal.reset();
    journal = OpenJournal();
    ASSERT_NE(journal, nullptr);
    EXPECT_TRUE(journal->Leftovers().empty());
}

TEST(JournalFile, CleanRemovesOnlyPlainFilesAndForgetsWhatIsGone) {
    RecordFixture f;
    kwtest::MakeHostDirs(f.Root() + "/C/NOWDIR.TMP");
    WriteHostFile(f.Outside("user.txt"), "a user's file");
    fs::create_symlink(f.Outside("user.txt"), f.Root() + "/C/LINK.TMP");
    WriteHostFile(f.Root() + "/C/HALF.TMP", "half");
    // The lines are "+", the temporary and the target, separated by tabs. Four entries point at a
    // folder, a link to a user's file, a missing file and a plain file.
    WriteHostFile(JournalPath(f),
                  "+\tA:\\BC\\C\\NOWDIR.TMP\tA:\\BC\\C\\A\n"
                  "+\tA:\\BC\\C\\LINK.TMP\tA:\\BC\\C\\B\n"
                  "+\tA:\\BC\\C\\GONE.TMP\tA:\\BC\\C\\C\n"
                  "+\tA:\\BC\\C\\HALF.TMP\tA:\\BC\\C\\D\n");
    std::unique_ptr<JournalFile> journal = OpenJournal();
    ASSERT_NE(journal, nullptr);
    ASSERT_EQ(journal->Leftovers().size(), 4u);
    // Only the plain file is deleted and returned. The folder and the link stay, with the linked
    // file untouched, and all four entries are forgotten.
    EXPECT_EQ(journal->Clean(),
              (std::vector<JournalFile::Leftover>{{"A:\\BC\\C\\HALF.TMP", "A:\\BC\\C\\D"}}));
    EXPECT_FALSE(kwtest::HostExists(f.Root() + "/C/HALF.TMP"));
    EXPECT_TRUE(fs::is_directory(f.Root() + "/C/NOWDIR.TMP"));
    EXPECT_TRUE(fs::is_symlink(f.Root() + "/C/LINK.TMP"));
    EXPECT_EQ(ReadHostFile(f.Outside("user.txt")), "a user's file");
    EXPECT_TRUE(journal->Leftovers().empty());
}

TEST(JournalFile, TornLastLineIsIgnoredAndAnyNameComesBackWhole) {
    RecordFixture f;
    // A power cut while its second line was being written.
    WriteHostFile(JournalPath(f), "+\tA:\\BC\\X.TMP\tA:\\BC\\X\n+\tA:\\BC\\Y.T");
    // A name holding %, a tab, a carriage return and a newline must survive a write and a read
    // unchanged, though tabs and newlines separate fields and lines. So must the target "%41".
    const std::string odd = "A:\\BC\\100%\tdone\r\n.TMP";
    {
        std::unique_ptr<JournalFile> journal = OpenJournal();
        ASSERT_NE(journal, nullptr);
        EXPECT_EQ(journal->Leftovers(),
                  (std::vector<JournalFile::Leftover>{{"A:\\BC\\X.TMP", "A:\\BC\\X"}}));
        std::string error;
        // Starting with no Finished: on close the entry stays open, along with the earlier one.
        ASSERT_TRUE(journal->Starting(odd, "A:\\BC\\%41", &error)) << error;
        // Nothing finished: both stay for the next command.
    }
    std::unique_ptr<JournalFile> journal = OpenJournal();
    ASSERT_NE(journal, nullptr);
    EXPECT_EQ(journal->Leftovers(), (std::vector<JournalFile::Leftover>{
                                        {"A:\\BC\\X.TMP", "A:\\BC\\X"}, {odd, "A:\\BC\\%41"}}));
}

TEST(JournalFile, FinishedEntriesLeaveNothingAndLeftoversStayUntilCleaned) {
    RecordFixture f;
    {
        std::unique_ptr<JournalFile> journal = OpenJournal();
        ASSERT_NE(journal, nullptr);
        std::string error;
        ASSERT_TRUE(journal->Starting("A:\\BC\\A.TMP", "A:\\BC\\A", &error)) << error;
        ASSERT_TRUE(journal->Starting("A:\\BC\\B.TMP", "A:\\BC\\B", &error)) << error;
        // Starting puts the entry on disk at once, before any Finished.
        EXPECT_GT(fs::file_size(JournalPath(f)), 0u);
        journal->Finished("A:\\BC\\A.TMP");
        journal->Finished("A:\\BC\\B.TMP");
    }
    {
        // Settled, not cut: the journal is only ever appended to.
        std::unique_ptr<JournalFile> journal = OpenJournal();
        ASSERT_NE(journal, nullptr);
        EXPECT_TRUE(journal->Leftovers().empty());
        // Finished entries leave nothing open, and the file ends with "=" rather than being
        // emptied.
        EXPECT_TRUE(ReadHostFile(JournalPath(f)).ends_with("=\n"));
    }
    // A file with one unfinished entry. A later Starting and Finished of another name settles only
    // that name, so OLD is still a leftover.
    WriteHostFile(JournalPath(f), "+\tA:\\BC\\OLD.TMP\tA:\\BC\\OLD\n");
    {
        std::unique_ptr<JournalFile> journal = OpenJournal();
        ASSERT_NE(journal, nullptr);
        std::string error;
        ASSERT_TRUE(journal->Starting("A:\\BC\\NEW.TMP", "A:\\BC\\NEW", &error)) << error;
        journal->Finished("A:\\BC\\NEW.TMP");
    }
    std::unique_ptr<JournalFile> journal = OpenJournal();
    ASSERT_NE(journal, nullptr);
    EXPECT_EQ(journal->Leftovers(),
              (std::vector<JournalFile::Leftover>{{"A:\\BC\\OLD.TMP", "A:\\BC\\OLD"}}));
}

TEST(JournalFile, AnythingButAPlainFileInItsPlaceIsRefused) {
    const std::vector<std::pair<const char*, std::function<void(const RecordFixture&)>>> cases = {
        {"a dangling link",
         [](const RecordFixture& f) {
             // A link, even a dangling one, a folder or a FIFO at the journal's path makes Open
             // give null. The error names the path, and nothing on disk changes, including the
             // user's file a link leads to.
             fs::create_symlink(f.Outside("made.journal"), JournalPath(f));
         }},
        {"a link to a user's file",
         [](const RecordFixture& f) {
             WriteHostFile(f.Outside("user.txt"), "+\tA:\\BC\\X\tA:\\BC\\X\n");
             fs::create_symlink(f.Outside("user.txt"), JournalPath(f));
         }},
        {"a folder", [](const RecordFixture& f) { kwtest::MakeHostDirs(JournalPath(f)); }},
        {"a FIFO",
         [](const RecordFixture& f) { ASSERT_EQ(mkfifo(JournalPath(f).c_str(), 0600), 0); }},
    };
    for (const auto& [name, make] : cases) {
        SCOPED_TRACE(name);
        RecordFixture f;
        make(f);
        const std::string before = Snapshot(fs::path(f.Root()).parent_path().parent_path());
        std::string error;
        EXPECT_EQ(JournalFile::Open(kRoot, &error), nullptr);
        EXPECT_NE(error.find(JournalPath(f)), std::string::npos) << error;
        EXPECT_EQ(Snapshot(fs::path(f.Root()).parent_path().parent_path()), before);
    }
}

}  // namespace

namespace {

// A settled journal grown long starts over where the file system can shrink a
// file; one that still names a leftover keeps every line.
TEST(JournalFile, ALongSettledJournalStartsOverAndAnOpenOneIsKept) {
    RecordFixture f;
    std::string settled;
    while (settled.size() < 100 * 1024) settled += "+\tA:\\BC\\A.TMP\tA:\\BC\\A\n=\n";
    WriteHostFile(JournalPath(f), settled);
    {
        std::unique_ptr<JournalFile> journal = OpenJournal();
        ASSERT_NE(journal, nullptr);
        EXPECT_TRUE(journal->Leftovers().empty());
    }
    EXPECT_EQ(fs::file_size(JournalPath(f)), 0u);

    // The same lines plus one unfinished entry. The file is kept whole, so it stays longer than
    // the settled part alone.
    WriteHostFile(JournalPath(f), settled + "+\tA:\\BC\\B.TMP\tA:\\BC\\B\n");
    {
        std::unique_ptr<JournalFile> journal = OpenJournal();
        ASSERT_NE(journal, nullptr);
        EXPECT_EQ(journal->Leftovers().size(), 1u);
    }
    EXPECT_GT(fs::file_size(JournalPath(f)), settled.size());
}

}  // namespace
