// The ways a two-way sync can lose a user's edit, each made to happen through
// the real briefcase program, on a plain folder and on a FAT stick: saves made
// while sync runs (made exact by the edit_on_write shim), a busy or damaged
// record, edits that keep size and date, names that differ in case, links on
// either side, kills between steps, files that change while they are copied,
// modes, unreadable folders, date-only differences and FIFOs. Each row checks
// the invariant of Bench::ExpectSafe, and what the case adds to it.
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "support/run_command.h"
#include "sync_bench.h"

namespace {

namespace fs = std::filesystem;
using kwtest::Contains;
using synctest::Bench;
using synctest::kMade;
using synctest::Medium;
using synctest::ReadPlain;

// One table entry: name becomes the second part of the test name, and body plays the case on a
// fresh Bench.
struct Row {
    const char* name;
    std::function<void(Bench&)> body;
    // Why the row cannot be played on a FAT stick (nullptr: it can).
    const char* notOnFat = nullptr;
};

constexpr const char* kNoLinksOnFat = "FAT holds no links";

// A sync over the whole briefcase, used by most rows.
std::vector<std::string> Sync() {
    return {"sync", "A:\\BC"};
}

// What the shim needs to save file anew with text at the first write to a
// path holding when.
std::vector<std::string> EditAt(const std::string& when, const std::string& file,
                                const std::string& text) {
    // These settings reach the program's environment through RunWithShim; replace mode writes text
    // over the whole file. For example, EditAt(b.Copy("W/ONE/"), b.Office("W/TWO/B.TXT"), save)
    // saves B in the office at the first write the program makes below the stick's W/ONE folder.
    return {"KWTEST_EDIT_WHEN=" + when, "KWTEST_EDIT_FILE=" + file, "KWTEST_EDIT_TEXT=" + text,
            "KWTEST_EDIT_MODE=replace"};
}

// what is the word the shim logs for the action it took ("kill" or "edit"). Without it, a row
// whose trigger never matched would pass while proving nothing.
void ExpectFired(const Bench& bench, const char* what) {
    EXPECT_NE(bench.Fired().find(what), std::string::npos)
        << "the race was not played: the shim never saw the write it waits for";
}

// --- a record another command holds, or one that is damaged ---------------

enum class RecordState {
    // Not damaged: a RecordHolder keeps an exclusive transaction open while each command runs.
    kBusy,
    // The record loses its last 2000 bytes.
    kTruncated,
    // The same length, filled with kwtest::Pattern bytes.
    kGarbage,
    kZeroed,
    // Still readable SQLite, but the copies table has other columns.
    kWrongSchema,
    kNewerFormat,
    // An empty folder under the record's name.
    kDirectory,
    // kMissing and kEmptied are the two states RecordRow treats as usable; every other state must
    // end with exit 2.
    kMissing,
    kEmptied,
};

// Opens an existing database read-write without the create flag, so a missing file fails. sql may
// hold several statements. The result is true only if both the open and the exec succeed.
// sqlite3_close runs even after a failed open, because SQLite asks that any handle it returned be
// closed, and closing null does nothing.
bool Execute(const std::string& path, const char* sql) {
    sqlite3* db = nullptr;
    bool done = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
                sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return done;
}

// Holds the record with a write transaction of its own until it goes.
class RecordHolder {
  public:
    // BEGIN EXCLUSIVE takes the write lock at once, so the program finds the record busy for as
    // long as this object lives. A failure to take it is reported but is not fatal.
    explicit RecordHolder(const std::string& path) {
        if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
            sqlite3_exec(db_, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << "cannot hold the record: " << sqlite3_errmsg(db_);
        }
    }
    // A rollback leaves the record's bytes as they were, so holding it changes nothing on disk.
    ~RecordHolder() {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db_);
    }
    RecordHolder(const RecordHolder&) = delete;
    RecordHolder& operator=(const RecordHolder&) = delete;

  private:
    sqlite3* db_ = nullptr;
};

// Reads the record first so that each kind of damage can keep its length. A record of 4096 bytes
// or less fails fatally, which also keeps the truncated size positive: 8192 bytes would become
// 6192.
void Damage(const Bench& bench, RecordState state) {
    const std::string record = bench.Record();
    const std::string bytes = ReadPlain(record).value_or("");
    ASSERT_GT(bytes.size(), 4096u) << "no record to damage";
    switch (state) {
        case RecordState::kTruncated:
            ASSERT_EQ(::truncate(record.c_str(), static_cast<off_t>(bytes.size() - 2000)), 0);
            break;
        // The record is removed and written again at the same length, so it is a new file with
        // none of its old content.
        case RecordState::kGarbage:
            ::unlink(record.c_str());
            kwtest::WriteHostFile(record, kwtest::Pattern(bytes.size(), 7));
            break;
        case RecordState::kZeroed:
            ::unlink(record.c_str());
            kwtest::WriteHostFile(record, std::string(bytes.size(), '\0'));
            break;
        case RecordState::kWrongSchema:
            // Drops the program's copies table and makes one with other columns, holding one row
            // that names C:\W\A.TXT.
            ASSERT_TRUE(Execute(record,
                                "DROP TABLE copies; CREATE TABLE copies(name TEXT, note TEXT);"
                                "INSERT INTO copies VALUES('C:\\W\\A.TXT', 'a note')"));
            break;
        case RecordState::kNewerFormat:
            // Only the user_version header field changes; tables and rows stay intact.
            ASSERT_TRUE(Execute(record, "PRAGMA user_version = 99"));
            break;
        case RecordState::kDirectory:
            ASSERT_EQ(::unlink(record.c_str()), 0);
            ASSERT_EQ(::mkdir(record.c_str(), 0755), 0);
            break;
        case RecordState::kMissing:
            ASSERT_EQ(::unlink(record.c_str()), 0);
            break;
        case RecordState::kEmptied:
            // Rows go while the schema stays: a well-formed but empty record.
            ASSERT_TRUE(Execute(record, "DELETE FROM copies"));
            break;
        // Nothing to damage here: RecordRow holds the record open instead.
        case RecordState::kBusy:
            break;
    }
}

// A forced add over a copy edited on the stick, a return over an office file
// edited since the copy was made, and a sync of a file edited on both sides
// (the copy later): with the record, each is a conflict. Without a usable
// one, each must refuse rather than decide by dates; a busy record is waited
// for, then refused. A damaged record is never repaired or replaced.
void RecordRow(Bench& bench, RecordState state) {
    for (const char* name : {"A.TXT", "B.TXT", "C.TXT"})
        bench.Make(std::string("W/") + name, std::string("first ") + name);
    bench.TakeOut();
    // A is edited on the stick only; B and C are edited on both sides, the stick later each time.
    bench.EditCopy("W/A.TXT", "stick edit of A", kMade + 200);
    bench.EditOffice("W/B.TXT", "office edit of B", kMade + 100);
    bench.EditCopy("W/B.TXT", "stick edit of B", kMade + 200);
    bench.EditOffice("W/C.TXT", "office edit of C", kMade + 100);
    bench.EditCopy("W/C.TXT", "stick edit of C", kMade + 200);
    Damage(bench, state);
    // An ASSERT inside Damage returns only from Damage, so a fatal failure there is caught here
    // and the row stops.
    if (testing::Test::HasFatalFailure()) return;
    // The damaged bytes are kept so the end of the row can check that no command rewrote them.
    const std::optional<std::string> damaged = ReadPlain(bench.Record());

    // A missing or emptied record may be treated as a fresh start, so commands may run but must
    // still refuse to settle the edits; every other state, busy included, must stop with exit 2.
    const bool unusable = state != RecordState::kMissing && state != RecordState::kEmptied;
    const std::vector<std::vector<std::string>> commands = {
        {"add", "--force", "A:\\BC", "C:\\W\\A.TXT"},
        {"return", "A:\\BC", "A:\\BC\\C\\W\\B.TXT"},
        Sync(),
    };
    std::unique_ptr<RecordHolder> holder;
    // One holder spans all three commands and is released only after them.
    if (state == RecordState::kBusy) holder = std::make_unique<RecordHolder>(bench.Record());
    for (const auto& command : commands) {
        // For example, {"add", "--force", ...} gives "add --force", and {"sync", "A:\\BC"} gives
        // "sync". Each command has at least two words, so command[1] always exists.
        const std::string what = command[0] + (command[1] == "--force" ? " --force" : "");
        // A busy record is waited for, a few seconds here, then refused.
        const kwtest::CommandOutcome out = bench.Run(command, {"BRIEFCASE_RECORD_WAIT=3"});
        // The wait is set to 3 s against Run's 120 s deadline, so a command that keeps waiting
        // shows up as a timeout.
        EXPECT_FALSE(out.timedOut) << what << " waits for ever on a busy record";
        if (unusable) {
            EXPECT_EQ(out.exitCode, 2) << what << " went on without a usable record:\n"
                                       << out.output;
        } else {
            EXPECT_NE(out.exitCode, 0) << what << " settled an edit on both sides:\n" << out.output;
        }
        // Checked after each command, not only the last: a refused command must still leave every
        // edit and version in place.
        bench.ExpectNothingLost(what);
    }
    // The lock is released before the record's bytes are read back.
    holder.reset();
    // A busy record was never damaged. For the damaged states, a folder must still be a folder,
    // and any other damage must still be there byte for byte.
    if (unusable && state != RecordState::kBusy) {
        if (state == RecordState::kDirectory) {
            EXPECT_TRUE(fs::is_directory(bench.Record())) << "the folder in its place was removed";
        } else {
            EXPECT_EQ(ReadPlain(bench.Record()), damaged) << "the damaged record was changed";
        }
    }
}

// --- the table --------------------------------------------------------------

const std::vector<Row>& Rows() {
    static const std::vector<Row> rows = {
        {"InterruptedCopyIsNeverReturned",
         [](Bench& b) {
             b.Make("W/A.TXT", "first A");
             b.Make("W/BIG.BIN", kwtest::Pattern(1 << 20, 1));
             // Both copies may be missing, since the killed add-tree may not have made them.
             b.CopyMayGo("W/A.TXT");
             b.CopyMayGo("W/BIG.BIN");
             // Killed with part of the new copy written.
             b.RunWithShim({"add-tree", "A:\\BC", "C:\\W", "*.*"},
                           {"KWTEST_KILL_WHEN=" + b.Copy("W/"), "KWTEST_KILL_AT=4"});
             // The kill must have happened; otherwise the row proves nothing.
             ExpectFired(b, "kill");
             // The status output is kept only to explain a wrong BIG.BIN copy below.
             const kwtest::CommandOutcome status = b.Run({"status", "A:\\BC"});
             // The sync after the kill must not carry the partial copy back to the office; the
             // second add-tree then has to finish both copies.
             b.ExpectSafe(b.Run(Sync()), "sync after a killed add-tree");
             b.ExpectSafe(b.Run({"add-tree", "A:\\BC", "C:\\W", "*.*"}), "add-tree again");
             // All 1 MiB must match, so a copy cut short by the kill must have been replaced.
             EXPECT_EQ(ReadPlain(b.Copy("W/BIG.BIN")), kwtest::Pattern(1 << 20, 1))
                 << status.output;
             EXPECT_EQ(ReadPlain(b.Copy("W/A.TXT")), "first A");
         }},
        {"OfficeSaveDuringALongRefresh",
         [](Bench& b) {
             b.Make("W/ONE/A.TXT", "first A");
             b.Make("W/TWO/B.TXT", "first B");
             b.TakeOut();
             // Editing A in the office makes sync write below the stick's W/ONE, which is what
             // triggers the shim.
             b.EditOffice("W/ONE/A.TXT", "office edit of A", kMade + 100);
             b.EditCopy("W/TWO/B.TXT", "stick edit of B", kMade + 100);
             const std::string save = "office save of B made while sync ran";
             // The office save must survive, but ExpectSafe cannot ask that it was synced.
             b.LateEdit("W/TWO/B.TXT", save);
             const kwtest::CommandOutcome out =
                 b.RunWithShim(Sync(), EditAt(b.Copy("W/ONE/"), b.Office("W/TWO/B.TXT"), save));
             ExpectFired(b, "edit");
             b.ExpectSafe(out, "sync");
             // B now has edits on both sides, so the run must not report success.
             EXPECT_NE(out.exitCode, 0) << "B was edited on both sides:\n" << out.output;
         }},
        {"StickSaveDuringALongReturn",
         [](Bench& b) {
             b.Make("W/ONE/A.TXT", "first A");
             b.Make("W/TWO/B.TXT", "first B");
             b.TakeOut();
             b.EditCopy("W/ONE/A.TXT", "stick edit of A", kMade + 100);
             b.EditOffice("W/TWO/B.TXT", "office edit of B", kMade + 100);
             const std::string save = "stick save of B made while sync ran";
             b.LateEdit("W/TWO/B.TXT", save);
             const kwtest::CommandOutcome out =
                 b.RunWithShim(Sync(), EditAt(b.Office("W/ONE/"), b.Copy("W/TWO/B.TXT"), save));
             ExpectFired(b, "edit");
             b.ExpectSafe(out, "sync");
             EXPECT_NE(out.exitCode, 0) << "B was edited on both sides:\n" << out.output;
         }},
        {"StickSaveKeepingSizeAndDateDuringAReturn",
         [](Bench& b) {
             b.Make("W/ONE/A.TXT", "first A");
             b.Make("W/TWO/B.TXT", "first B");
             b.TakeOut();
             b.EditCopy("W/ONE/A.TXT", "stick edit of A", kMade + 100);
             b.EditOffice("W/TWO/B.TXT", "office edit of B", kMade + 100);
             const std::string save = "FIRST B";  // the size and date of the copy it replaces
             b.LateEdit("W/TWO/B.TXT", save);
             std::vector<std::string> shim =
                 EditAt(b.Office("W/ONE/"), b.Copy("W/TWO/B.TXT"), save);
             // The shim is told to keep the copy's stamp. "FIRST B" and "first B" are both 7
             // bytes, so only the content shows that the copy changed.
             shim.push_back("KWTEST_EDIT_KEEP_STAMP=1");
             const kwtest::CommandOutcome out = b.RunWithShim(Sync(), shim);
             ExpectFired(b, "edit");
             b.ExpectSafe(out, "sync");
             EXPECT_NE(out.exitCode, 0) << "B was edited on both sides:\n" << out.output;
         }},
        {"RecordBusy", [](Bench& b) { RecordRow(b, RecordState::kBusy); }},
        {"RecordTruncated", [](Bench& b) { RecordRow(b, RecordState::kTruncated); }},
        {"RecordGarbage", [](Bench& b) { RecordRow(b, RecordState::kGarbage); }},
        {"RecordZeroed", [](Bench& b) { RecordRow(b, RecordState::kZeroed); }},
        {"RecordWrongSchema", [](Bench& b) { RecordRow(b, RecordState::kWrongSchema); }},
        {"RecordNewerFormat", [](Bench& b) { RecordRow(b, RecordState::kNewerFormat); }},
        {"RecordIsADirectory", [](Bench& b) { RecordRow(b, RecordState::kDirectory); }},
        {"RecordMissing", [](Bench& b) { RecordRow(b, RecordState::kMissing); }},
        {"RecordEmptied", [](Bench& b) { RecordRow(b, RecordState::kEmptied); }},
        {"OfficeEditHiddenByTouchReference",
         [](Bench& b) {
             // Only the content of the office file shows its edit. With the stick also edited,
             // sync must call this a conflict rather than return the stick version over it.
             b.Make("W/A.TXT", "first A");
             b.TakeOut();
             b.EditOffice("W/A.TXT", "FIRST A", kMade);  // same size, date put back
             b.EditCopy("W/A.TXT", "stick edit of A", kMade + 100);
             const kwtest::CommandOutcome out = b.Run(Sync());
             b.ExpectSafe(out, "sync");
             EXPECT_NE(out.exitCode, 0) << out.output;
         }},
        {"StickEditHiddenByTouchReference",
         [](Bench& b) {
             // Mirror case: the stick copy is edited without changing its size or date, and the
             // office gets a dated edit.
             b.Make("W/A.TXT", "first A");
             b.TakeOut();
             b.EditCopy("W/A.TXT", "FIRST A", kMade);
             b.EditOffice("W/A.TXT", "office edit of A", kMade + 100);
             const kwtest::CommandOutcome out = b.Run(Sync());
             b.ExpectSafe(out, "sync");
             EXPECT_NE(out.exitCode, 0) << out.output;
         }},
        {"SameSizeOfficeEditInsideTwoSeconds",
         [](Bench& b) {
             b.Make("W/A.TXT", "first A");
             b.TakeOut();
             b.EditOffice("W/A.TXT", "FIRST A", kMade + 1);  // the same two-second stamp
             b.EditCopy("W/A.TXT", "stick edit of A", kMade + 100);
             // Both sides changed; the office file only by content, within the same FAT date step.
             const kwtest::CommandOutcome out = b.Run(Sync());
             b.ExpectSafe(out, "sync");
             EXPECT_NE(out.exitCode, 0) << out.output;
         }},
        {"OfficeEditDatedBefore1980",
         [](Bench& b) {
             b.Make("W/A.TXT", "first A", 170812800);  // 1975-06-01
             b.TakeOut();
             b.EditOffice("W/A.TXT", "FIRST A", 189302400);  // 1976-01-01
             b.EditCopy("W/A.TXT", "stick edit of A", kMade + 100);
             // Both office dates lie before 1980, the earliest date FAT can store, so the stick
             // cannot hold them as they are.
             const kwtest::CommandOutcome out = b.Run(Sync());
             b.ExpectSafe(out, "sync");
             EXPECT_NE(out.exitCode, 0) << out.output;
         }},
        {"RenamedCaseThenEditedOnBothSides",
         [](Bench& b) {
             b.Make("W/Report.doc", "first report");
             b.TakeOut();
             // Only the case of the office name changes; the copy keeps W/Report.doc.
             fs::rename(b.Office("W/Report.doc"), b.Office("W/REPORT.DOC"));
             // Following moves to the new name with the first report as a known version, and
             // CopyIs lets CopyOf find the copy under the old case.
             b.Forget("W/Report.doc");
             b.Known("W/REPORT.DOC", "first report");
             b.CopyIs("W/REPORT.DOC", "W/Report.doc");
             // EditCopy writes through CopyOf, so the stick edit goes to W/Report.doc.
             b.EditCopy("W/REPORT.DOC", "stick edit of the report", kMade + 100);
             b.EditOffice("W/REPORT.DOC", "office edit of the report", kMade + 200);
             const kwtest::CommandOutcome out = b.Run(Sync());
             b.ExpectSafe(out, "sync");
             EXPECT_NE(out.exitCode, 0) << out.output;
             const kwtest::CommandOutcome status = b.Run({"status", "A:\\BC"});
             // status must still pair the renamed office file with its copy rather than list it as
             // missing.
             EXPECT_FALSE(Contains(status.output, "  missing  ")) << status.output;
         }},
        {"DeletedAndAnUnrelatedFileMadeInAnotherCase",
         [](Bench& b) {
             b.Make("W/report.doc", "old report");
             b.TakeOut();
             // The office file is deleted, and an unrelated file is made under the same name in
             // another case, dated before the copy.
             fs::remove(b.Office("W/report.doc"));
             b.Forget("W/report.doc");
             b.CopyIs("W/Report.DOC", "W/report.doc");
             b.Known("W/Report.DOC", "old report");
             b.EditOffice("W/Report.DOC", "an unrelated new file", kMade - 1000);
             // ExpectSafe requires the unrelated file's bytes to survive on one side, and each
             // side to hold either them or the old report.
             b.ExpectSafe(b.Run(Sync()), "sync");
         }},
        {"BriefcaseFolderReplacedByALink",
         [](Bench& b) {
             b.Make("W/ONE/X.TXT", "one's X");
             b.Make("W/TWO/X.TXT", "two's X, later", kMade + 500);
             b.TakeOut();
             // After take-out, the copy folder W/ONE becomes a link to TWO, so ONE's name now
             // shows two's later X.
             fs::remove_all(b.Copy("W/ONE"));
             fs::create_directory_symlink("TWO", b.Copy("W/ONE"));
             // ONE's X has no copy of its own any more, so only its office side is checked.
             b.OfficeOnly("W/ONE/X.TXT");
             b.ExpectSafe(b.Run(Sync()), "sync");
         },
         kNoLinksOnFat},
        {"LoopLinksInTheBriefcase",
         [](Bench& b) {
             b.Make("W/A.TXT", "first A");
             b.Make("W/S/B.TXT", "first B");
             b.TakeOut();
             // Two links to parent folders make the briefcase tree cyclic. Each command gets 20 s,
             // so an endless walk shows as a timeout.
             fs::create_directory_symlink("..", b.Copy("W/L1"));
             fs::create_directory_symlink("..", b.Copy("W/S/L2"));
             b.EditCopy("W/A.TXT", "stick edit of A", kMade + 100);
             b.ExpectSafe(b.Run({"status", "A:\\BC"}, {}, 20), "status");
             b.ExpectSafe(b.Run(Sync(), {}, 20), "sync");
         },
         kNoLinksOnFat},
        {"OfficeLinkToAFileInItsFolder",
         [](Bench& b) {
             b.Make("W/report.txt", "report v1");
             // latest.txt in the office is a link to report.txt, so take-out gives each name its
             // own copy of one office file.
             fs::create_symlink("report.txt", b.Office("W/latest.txt"));
             b.Known("W/latest.txt", "report v1");
             b.TakeOut();
             b.EditCopy("W/report.txt", "stick edit of report", kMade + 100);
             b.EditCopy("W/latest.txt", "stick edit of latest", kMade + 200);
             // One office file: either edit is a version of both names.
             b.Known("W/latest.txt", "stick edit of report");
             b.Known("W/report.txt", "stick edit of latest");
             const kwtest::CommandOutcome out = b.Run(Sync());
             b.ExpectSafe(out, "sync");
             // Two different edits came back for a single office file, so the run cannot succeed.
             EXPECT_NE(out.exitCode, 0) << "one office file, two edits:\n" << out.output;
         }},
        {"KilledBetweenReturnAndReAdd",
         [](Bench& b) {
             b.Make("W/A.BIN", kwtest::Pattern(1 << 20, 1));
             b.TakeOut();
             const std::string edit = kwtest::Pattern(1 << 20, 2);
             b.EditCopy("W/A.BIN", edit, kMade + 100);
             // The first write to the stick after the return (a re-add
             // there), killed after its first block.
             b.RunWithShim(Sync(), {"KWTEST_KILL_WHEN=" + b.Copy("W/"), "KWTEST_KILL_AT=2"});
             // afterKill tolerates temporaries and, on FAT, a partial copy left by the kill.
             b.ExpectNothingLost("killed sync", true);
             // The first sync after the kill may report failure while it clears what the kill
             // left; the second must find nothing to do.
             const kwtest::CommandOutcome again = b.Run(Sync());
             b.ExpectSafe(again, "the next sync");
             const kwtest::CommandOutcome settled = b.Run(Sync());
             b.ExpectSafe(settled, "a sync after it");
             EXPECT_EQ(settled.exitCode, 0) << again.output << settled.output;
             // In the end both sides hold the stick edit, in full.
             EXPECT_EQ(ReadPlain(b.Office("W/A.BIN")), edit);
             EXPECT_EQ(ReadPlain(b.Copy("W/A.BIN")), edit);
         }},
        {"KilledWhileReturning",
         [](Bench& b) {
             b.Make("W/A.BIN", kwtest::Pattern(1 << 20, 1));
             b.TakeOut();
             const std::string edit = kwtest::Pattern(1 << 20, 2);
             b.EditCopy("W/A.BIN", edit, kMade + 100);
             // This time the trigger is the first write below the office's W folder, during the
             // return itself.
             b.RunWithShim(Sync(), {"KWTEST_KILL_WHEN=" + b.Office("W/"), "KWTEST_KILL_AT=3"});
             ExpectFired(b, "kill");
             b.ExpectNothingLost("killed sync", true);
             // The next sync clears what the kill left (and may say so with
             // a failing status); the one after it has nothing left to do.
             const kwtest::CommandOutcome again = b.Run(Sync());
             b.ExpectSafe(again, "the next sync");
             const kwtest::CommandOutcome settled = b.Run(Sync());
             b.ExpectSafe(settled, "a sync after it");
             EXPECT_EQ(settled.exitCode, 0) << again.output << settled.output;
             EXPECT_EQ(ReadPlain(b.Office("W/A.BIN")), edit);
             EXPECT_EQ(ReadPlain(b.Copy("W/A.BIN")), edit);
         }},
        {"BriefcaseFolderSwappedForALinkDuringAReturn",
         [](Bench& b) {
             b.Make("W/S/A.TXT", "first A");
             b.TakeOut();
             const std::string edit = "stick edit of A";
             b.EditCopy("W/S/A.TXT", edit, kMade + 100);
             // While the copy goes back, its folder on the stick becomes a link
             // to the office folder; the copy itself is kept aside (S.old).
             const kwtest::CommandOutcome out = b.RunWithShim(
                 Sync(),
                 {"KWTEST_EDIT_WHEN=" + b.Office("W/S/"), "KWTEST_EDIT_FILE=" + b.Copy("W/S"),
                  "KWTEST_EDIT_MODE=swap", "KWTEST_EDIT_TEXT=" + b.Office("W/S")});
             ExpectFired(b, "edit");
             // The copy's folder moved while it was read: the return may go
             // through or stop as a conflict, but the edit is never lost, the
             // copy set aside is untouched and nothing else is written.
             EXPECT_FALSE(out.timedOut) << out.output;
             // S.old holds the only other copy of the edit, so it must be exactly as it was.
             EXPECT_EQ(ReadPlain(b.Copy("W/S.old/A.TXT")), edit) << "the copy set aside changed";
             const std::optional<std::string> office = ReadPlain(b.Office("W/S/A.TXT"));
             EXPECT_TRUE(office == edit || office == std::string("first A")) << out.output;
             // If the office kept "first A", the edit lives only in S.old, so the run must not
             // claim success.
             if (office != edit) {
                 EXPECT_NE(out.exitCode, 0) << out.output;
             }
             // Only A.TXT may be in the office folder: no temporary and nothing brought in through
             // the link.
             for (const auto& entry : fs::directory_iterator(b.Office("W/S"))) {
                 EXPECT_EQ(entry.path().filename(), "A.TXT") << "left in the office folder";
             }
         },
         kNoLinksOnFat},
        {"CopyRewrittenWhileReturned",
         [](Bench& b) {
             b.Make("W/A.BIN", kwtest::Pattern(1 << 20, 1));
             b.TakeOut();
             b.EditCopy("W/A.BIN", kwtest::Pattern(1 << 20, 2), kMade + 100);
             // The first stick edit is replaced by the user's rewrite. It stays a known version
             // but no longer has to survive.
             b.Supersede("W/A.BIN", kwtest::Pattern(1 << 20, 2));  // the user rewrites it
             // The rewrite's bytes sit in a host file that the shim copies from (EDIT_FROM) when
             // the trigger fires.
             kwtest::WriteHostFile(b.base() + "/rewrite", kwtest::Pattern(1 << 20, 3));
             // The rewrite must survive on one side, though the run need not have synced it.
             b.LateEdit("W/A.BIN", kwtest::Pattern(1 << 20, 3));
             const kwtest::CommandOutcome out =
                 b.RunWithShim(Sync(), {"KWTEST_EDIT_WHEN=" + b.Office("W/"),
                                        "KWTEST_EDIT_FILE=" + b.Copy("W/A.BIN"),
                                        "KWTEST_EDIT_FROM=" + b.base() + "/rewrite"});
             ExpectFired(b, "edit");
             b.ExpectSafe(out, "sync");
         }},
        {"OfficeRewrittenWhileRefreshed",
         [](Bench& b) {
             b.Make("W/A.BIN", kwtest::Pattern(1 << 20, 1));
             b.TakeOut();
             b.EditOffice("W/A.BIN", kwtest::Pattern(1 << 20, 2), kMade + 100);
             // Mirror case: the office copy is rewritten while sync refreshes the stick from it.
             b.Supersede("W/A.BIN", kwtest::Pattern(1 << 20, 2));  // the user rewrites it
             kwtest::WriteHostFile(b.base() + "/rewrite", kwtest::Pattern(1 << 20, 3));
             b.LateEdit("W/A.BIN", kwtest::Pattern(1 << 20, 3));
             const kwtest::CommandOutcome out =
                 b.RunWithShim(Sync(), {"KWTEST_EDIT_WHEN=" + b.Copy("W/"),
                                        "KWTEST_EDIT_FILE=" + b.Office("W/A.BIN"),
                                        "KWTEST_EDIT_FROM=" + b.base() + "/rewrite"});
             ExpectFired(b, "edit");
             b.ExpectSafe(out, "sync");
         }},
        {"MailboxGrowsWhileReturned",
         [](Bench& b) {
             b.Make("W/MAIL.BOX", kwtest::Pattern(1 << 20, 1));
             b.TakeOut();
             const std::string box = kwtest::Pattern(1 << 20, 2);
             b.EditCopy("W/MAIL.BOX", box, kMade + 100);
             // The box as first edited is replaced by the box with one more letter, which the shim
             // appends at the trigger.
             b.Supersede("W/MAIL.BOX", box);  // a letter arrives
             b.LateEdit("W/MAIL.BOX", box + "From: a late letter\n");
             const kwtest::CommandOutcome out = b.RunWithShim(
                 Sync(),
                 {"KWTEST_EDIT_WHEN=" + b.Office("W/"), "KWTEST_EDIT_FILE=" + b.Copy("W/MAIL.BOX"),
                  "KWTEST_EDIT_TEXT=From: a late letter\n", "KWTEST_EDIT_MODE=append"});
             ExpectFired(b, "edit");
             b.ExpectSafe(out, "sync");
         },
         "fusefat loses the bytes of a file grown in place"},
        {"WildcardNameChecksItsOwnStamp",
         [](Bench& b) {
             // b!.txt has the size and date b*.txt had when its copy was made.
             b.Make("W/b*.txt", "AAAA");
             b.Make("W/b!.txt", "BBBB");
             b.TakeOut();
             b.EditOffice("W/b*.txt", "office edit", kMade + 100);
             b.EditCopy("W/b*.txt", "stick edit", kMade + 200);
             // The name b*.txt holds a literal star. If the star were expanded, b!.txt's unchanged
             // stamp (4 bytes, dated kMade, as b*.txt had at take-out) could hide the office edit.
             // Both return and a forced add must judge b*.txt by its own stamp and refuse, since
             // both of its sides changed.
             const kwtest::CommandOutcome back =
                 b.Run({"return", "A:\\BC", "A:\\BC\\C\\W\\b*.txt"});
             EXPECT_NE(back.exitCode, 0) << back.output;
             b.ExpectSafe(back, "return");
             const kwtest::CommandOutcome add =
                 b.Run({"add", "--force", "A:\\BC", "C:\\W\\b*.txt"});
             EXPECT_NE(add.exitCode, 0) << add.output;
             b.ExpectSafe(add, "add --force");
         },
         "FAT cannot hold '*' in a name"},
        {"NamesTheStickCannotHold",
         [](Bench& b) {
             // Runs on FAT only: on a folder every one of these names can be written.
             if (b.medium() == Medium::kFolder) GTEST_SKIP() << "a folder holds these names";
             b.Make("W/ok.txt", "fine");
             b.Make("W/ lead.txt", "leading space");
             b.Make("W/a*b.txt", "star");
             b.Make("W/q?.txt", "question");
             // These three names may fail to get copies at all.
             for (const char* name : {"W/ lead.txt", "W/a*b.txt", "W/q?.txt"}) b.CopyMayGo(name);
             const kwtest::CommandOutcome out = b.Run({"add-tree", "A:\\BC", "C:\\W", "*.*"});
             // add-tree must report the names it refused with a non-zero exit.
             EXPECT_NE(out.exitCode, 0) << "names were refused:\n" << out.output;
             b.ExpectSafe(out, "add-tree");
             EXPECT_EQ(ReadPlain(b.Copy("W/ok.txt")), "fine");
             // The folder is whole: every name in it once.
             std::vector<std::string> names;
             // A name listed twice would mean one entry written twice into the FAT directory.
             for (const auto& entry : fs::directory_iterator(b.Copy("W")))
                 names.push_back(entry.path().filename().string());
             const std::set<std::string> distinct(names.begin(), names.end());
             EXPECT_EQ(names.size(), distinct.size()) << "the stick's folder holds an entry twice";
         }},
        {"RecordLinkedToAUsersDatabase",
         [](Bench& b) {
             b.Make("W/A.TXT", "first A");
             b.TakeOut();
             const std::string users = b.base() + "/notes.db";
             sqlite3* db = nullptr;
             ASSERT_EQ(sqlite3_open(users.c_str(), &db), SQLITE_OK);
             sqlite3_exec(db, "CREATE TABLE notes(text TEXT); INSERT INTO notes VALUES('mine')",
                          nullptr, nullptr, nullptr);
             sqlite3_close(db);
             const std::optional<std::string> before = ReadPlain(users);
             ASSERT_TRUE(before.has_value());
             // The record is replaced by a link to a database of the user's own, whose bytes are
             // kept in before.
             fs::remove(b.Record());
             fs::create_symlink(users, b.Record());
             b.EditCopy("W/A.TXT", "stick edit of A", kMade + 100);
             b.Make("W/NEW.TXT", "new");
             b.CopyMayGo("W/NEW.TXT");
             const kwtest::CommandOutcome out = b.Run(Sync());
             // The program must refuse a record that is a link and stop with exit 2.
             EXPECT_EQ(out.exitCode, 2) << out.output;
             b.ExpectSafe(out, "sync");
             // An add is tried too and its outcome is ignored; only the user's database bytes are
             // checked after it.
             b.Run({"add", "A:\\BC", "C:\\W\\NEW.TXT"});
             EXPECT_EQ(ReadPlain(users), before) << "the user's database was written";
         },
         kNoLinksOnFat},
        {"RecordIsADanglingLink",
         [](Bench& b) {
             b.Make("W/A.TXT", "first A");
             b.TakeOut();
             const std::string nowhere = b.base() + "/nowhere.db";
             fs::remove(b.Record());
             fs::create_symlink(nowhere, b.Record());
             b.Make("W/NEW.TXT", "new");
             b.CopyMayGo("W/NEW.TXT");
             // The add's outcome is ignored; it is only given the chance to write through the
             // dangling link.
             b.Run({"add", "A:\\BC", "C:\\W\\NEW.TXT"});
             const kwtest::CommandOutcome out = b.Run(Sync());
             EXPECT_EQ(out.exitCode, 2) << out.output;
             b.ExpectSafe(out, "sync");
             // symlink_status does not follow a link at nowhere, so anything made there, even a
             // link, counts.
             EXPECT_FALSE(fs::exists(fs::symlink_status(nowhere)))
                 << "a file was made where the link points";
         },
         kNoLinksOnFat},
        {"ReturnKeepsTheOfficeFilesMode",
         [](Bench& b) {
             b.Make("W/PRIV.TXT", "first");
             b.Make("W/PLAIN.TXT", "first");
             ::chmod(b.Office("W/PRIV.TXT").c_str(), 0640);
             ::chmod(b.Office("W/PLAIN.TXT").c_str(), 0640);
             b.TakeOut();
             // The stick edits are new files, made under umask 022.
             const mode_t mask = ::umask(022);
             b.EditCopy("W/PLAIN.TXT", "stick edit", kMade + 100);
             ::chmod(b.Copy("W/PLAIN.TXT").c_str(), 0644);
             // PLAIN's copy may go, because it goes back by a plain return.
             b.CopyMayGo("W/PLAIN.TXT");
             // PLAIN goes back by return and PRIV by sync. Both office files must keep 0640 rather
             // than take their copies' 0644.
             b.ExpectSafe(b.Run({"return", "A:\\BC", "A:\\BC\\C\\W\\PLAIN.TXT"}), "return");
             b.EditCopy("W/PRIV.TXT", "stick edit", kMade + 100);
             ::chmod(b.Copy("W/PRIV.TXT").c_str(), 0644);
             b.ExpectSafe(b.Run(Sync()), "sync");
             ::umask(mask);
             for (const char* name : {"W/PRIV.TXT", "W/PLAIN.TXT"}) {
                 struct stat st {};
                 ASSERT_EQ(::stat(b.Office(name).c_str(), &st), 0);
                 // Masking with 07777 keeps the permission and special bits and drops the file
                 // type.
                 EXPECT_EQ(st.st_mode & 07777, 0640u) << name;
                 EXPECT_EQ(ReadPlain(b.Office(name)), "stick edit") << name;
             }
         }},
        {"UnreadableOfficeFolder",
         [](Bench& b) {
             b.Make("W/ONE/A.TXT", "first A");
             b.Make("W/TWO/B.TXT", "first B");
             b.TakeOut();
             // Root reads folders whatever their mode, so the program is run as the nobody user
             // through setpriv.
             if (::geteuid() == 0) {
                 // Root reads any folder: the program runs as nobody instead.
                 if (::access("/usr/bin/setpriv", X_OK) != 0)
                     GTEST_SKIP() << "running as root without setpriv to drop to nobody";
                 b.RunThrough({"/usr/bin/setpriv", "--reuid=65534", "--regid=65534",
                               "--clear-groups", "--"});
                 // --version checks that the dropped user can start the program at all.
                 const kwtest::CommandOutcome probe = b.Run({"--version"});
                 if (probe.exitCode != 0)
                     GTEST_SKIP() << "nobody cannot run the program here: " << probe.output;
                 // Every entry under base goes to nobody; lchown leaves link targets alone. That
                 // leaves only W/TWO's cleared mode in the program's way.
                 for (const auto& entry : fs::recursive_directory_iterator(b.base()))
                     ::lchown(entry.path().c_str(), 65534, 65534);
                 ::chown(b.base().c_str(), 65534, 65534);
             }
             ::chmod(b.Office("W/TWO").c_str(), 0);
             // W/TWO is readable again right after the run, so that ExpectSafe and cleanup can
             // walk it.
             const kwtest::CommandOutcome out = b.Run(Sync());
             ::chmod(b.Office("W/TWO").c_str(), 0755);
             EXPECT_NE(out.exitCode, 0) << out.output;
             EXPECT_TRUE(Contains(out.output, "Permission denied")) << out.output;
             b.ExpectSafe(out, "sync");
         },
         "the FUSE mount admits its owner only"},
        {"DateOnlyDifferencesWriteNothing",
         [](Bench& b) {
             b.Make("W/A.TXT", "first A");
             b.Make("W/B.TXT", "first B");
             b.TakeOut();
             // A's copy and B's office file are redated an hour later, with their bytes unchanged.
             kwtest::SetHostMtime(b.Copy("W/A.TXT"), kMade + 3600);
             kwtest::SetHostMtime(b.Office("W/B.TXT"), kMade + 3600);
             struct stat officeA {};
             struct stat copyB {};
             // The inode and date of each untouched side are kept for comparison after the runs.
             ASSERT_EQ(::stat(b.Office("W/A.TXT").c_str(), &officeA), 0);
             ASSERT_EQ(::stat(b.Copy("W/B.TXT").c_str(), &copyB), 0);
             // Two runs, because the second must also find nothing to write and exit 0.
             for (int run = 0; run < 2; ++run) {
                 const kwtest::CommandOutcome out = b.Run(Sync());
                 b.ExpectSafe(out, "sync");
                 EXPECT_EQ(out.exitCode, 0) << out.output;
             }
             struct stat st {};
             ASSERT_EQ(::stat(b.Office("W/A.TXT").c_str(), &st), 0);
             EXPECT_EQ(st.st_ino, officeA.st_ino) << "the office file was written anew";
             EXPECT_EQ(st.st_mtime, officeA.st_mtime) << "the office file was redated";
             ASSERT_EQ(::stat(b.Copy("W/B.TXT").c_str(), &st), 0);
             // The copy's inode is compared on a plain folder only; on FAT only its date is
             // checked.
             if (b.medium() == Medium::kFolder) {
                 EXPECT_EQ(st.st_ino, copyB.st_ino) << "the copy was written anew";
             }
             EXPECT_EQ(st.st_mtime, copyB.st_mtime) << "the copy was redated";
         }},
        {"FifoInTheOfficeTree",
         [](Bench& b) {
             b.Make("W/A.TXT", "first A");
             b.Make("W/B.TXT", "first B");
             ASSERT_EQ(::mkfifo(b.Office("W/PIPE").c_str(), 0644), 0);
             // Opening a FIFO for reading waits for a writer, so each command gets 20 s and a hang
             // shows as a timeout.
             const double deadline = 20;
             const kwtest::CommandOutcome tree =
                 b.Run({"add-tree", "A:\\BC", "C:\\W", "*.*"}, {}, deadline);
             EXPECT_FALSE(tree.timedOut) << "add-tree hangs on a FIFO";
             const kwtest::CommandOutcome add =
                 b.Run({"add", "A:\\BC", "C:\\W\\PIPE"}, {}, deadline);
             EXPECT_FALSE(add.timedOut) << "add hangs on a FIFO";
             // Adding the FIFO by name must be refused.
             EXPECT_NE(add.exitCode, 0) << add.output;
             // An office file that became a FIFO, its copy edited.
             ASSERT_TRUE(ReadPlain(b.Copy("W/B.TXT")).has_value()) << tree.output;
             fs::remove(b.Office("W/B.TXT"));
             ASSERT_EQ(::mkfifo(b.Office("W/B.TXT").c_str(), 0644), 0);
             b.EditCopy("W/B.TXT", "stick edit of B", kMade + 100);
             const kwtest::CommandOutcome back =
                 b.Run({"return", "A:\\BC", "A:\\BC\\C\\W\\B.TXT"}, {}, deadline);
             EXPECT_FALSE(back.timedOut) << "return hangs on a FIFO";
             // Returning onto a FIFO must be refused, and the stick edit must stay on the stick.
             EXPECT_NE(back.exitCode, 0) << back.output;
             b.ExpectSafe(back, "return");
             b.ExpectSafe(b.Run(Sync(), {}, deadline), "sync");
         }},
    };
    return rows;
}

// Each parameter is a medium and an index into Rows().
class SyncSafety : public testing::TestWithParam<std::tuple<Medium, size_t>> {};

TEST_P(SyncSafety, NoEditIsLost) {
    const auto [medium, index] = GetParam();
    const Row& row = Rows()[index];
    // The medium's own skip comes before the row's FAT skip.
    if (const std::string why = Bench::Unavailable(medium); !why.empty()) GTEST_SKIP() << why;
    if (medium == Medium::kFat && row.notOnFat != nullptr) GTEST_SKIP() << row.notOnFat;
    // The test process runs under UTC0, the same zone Run gives the program, so that host dates
    // and the program's agree.
    kwtest::ScopedTimeZone zone("UTC0");
    Bench bench(medium);
    row.body(bench);
}

// One index per row. Rows() builds its static table once, on first use, so indices and names
// always refer to the same table.
std::vector<size_t> RowIndices() {
    std::vector<size_t> indices;
    for (size_t i = 0; i < Rows().size(); ++i) indices.push_back(i);
    return indices;
}

INSTANTIATE_TEST_SUITE_P(Rows, SyncSafety,
                         testing::Combine(testing::Values(Medium::kFolder, Medium::kFat),
                                          testing::ValuesIn(RowIndices())),
                         [](const testing::TestParamInfo<SyncSafety::ParamType>& param) {
                             // Names come out as, for example, Fat_RecordBusy or
                             // Folder_FifoInTheOfficeTree.
                             return std::string(synctest::MediumName(std::get<0>(param.param))) +
                                    "_" + Rows()[std::get<1>(param.param)].name;
                         });

}  // namespace
