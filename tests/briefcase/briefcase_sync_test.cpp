// Two-way sync through the real briefcase program on real trees: every case
// of a sync, the dry run that changes nothing, conflicts that are never
// written, a record that survives a process killed mid-command, and a
// briefcase made by the plain exports without any record.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "kwdll.h"
#include "support/fat_image.h"
#include "support/host_files.h"
#include "support/run_command.h"
#include "support/temp_drives.h"

// The process environment, declared here as POSIX requires; Spawn hands it unchanged to the child,
// so the killed sync runs with the test's own variables and without the fixture's XDG_DATA_HOME.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using kwtest::ReadHostFile;
using kwtest::WriteHostFile;

// The sync record's file name in the briefcase root. Files skips every name that starts with it,
// so SQLite's side files named after the database, such as its rollback journal, never count as
// tree changes; the record itself is compared separately through RecordRows.
constexpr const char* kRecord = ".briefcase-sync.db";
// A moment every fixture file carries, and later ones for edits.
constexpr std::time_t kMade = 1700000000;

// The briefcase A:\BC on drive A, office files on drive C, both in a fresh
// temporary folder.
class SyncFixture {
  public:
    // onFat: drive A is a FAT image mounted through FUSE (the caller checks
    // kwtest::FatImage::Unavailable first).
    explicit SyncFixture(bool onFat = false) {
        // Each fixture gets its own host folder, and C and A below it are the folders handed to
        // the program as drives C and A, so no two cases share files or a record. With onFat the
        // FAT image is set up on A only after A exists.
        base_ = kwtest::MakeHostTempDir("kwdll-sync");
        fs::create_directories(base_ + "/C");
        fs::create_directories(base_ + "/A");
        if (onFat)
            stick_ = std::make_unique<kwtest::FatImage>(kwtest::FatType::kFat16, 8, base_ + "/A");
    }
    ~SyncFixture() {
        // The image is released before the tree that holds its mount point is removed; in the
        // other order the removal would run below a live mount.
        stick_.reset();
        kwtest::RemoveHostTree(base_);
    }
    // The FAT stick checked by fsck after unmounting it: empty when sound.
    std::string UnmountAndCheck() { return stick_ ? stick_->UnmountAndCheck() : ""; }
    // Copying is removed: two fixtures owning one base_ would each remove the same tree, and
    // stick_ can have only one owner.
    SyncFixture(const SyncFixture&) = delete;
    SyncFixture& operator=(const SyncFixture&) = delete;

    // Host path of an office file: Office("W/S/A.TXT") is base_/C/W/S/A.TXT, which the program
    // names C:\W\S\A.TXT.
    std::string Office(const std::string& relative) const { return base_ + "/C/" + relative; }
    // Host path of a briefcase copy: the copy of C:\W\S\A.TXT is base_/A/BC/C/W/S/A.TXT, that is
    // A:\BC\C\W\S\A.TXT, kept below a folder named after the office drive letter.
    std::string Copy(const std::string& relative) const { return base_ + "/A/BC/C/" + relative; }
    // The briefcase A:\BC on the host; the record file sits directly in it.
    std::string Root() const { return base_ + "/A/BC"; }

    // briefcase --drive C=... --drive A=... ARGS; standard error is kept apart.
    // The desktop trash is the fixture's own (data/Trash).
    kwtest::CommandOutcome Run(const std::string& args, std::string* errors = nullptr) const {
        // Drives C and A are mapped onto the fixture's folders, and XDG_DATA_HOME sends the
        // desktop trash to base_/data, where Trashed looks. Standard error is kept out of
        // outcome.output, so ActionLines and Summary see only standard output and a warning cannot
        // pass for an action line.
        const kwtest::CommandOutcome outcome =
            kwtest::RunBriefcase(args, {.drives = {"C=" + base_ + "/C", "A=" + base_ + "/A"},
                                        .environment = {"XDG_DATA_HOME='" + base_ + "/data'"},
                                        .errors = kwtest::StandardError::kApart});
        // Callers that check warnings pass a string to receive standard error; the others drop it.
        if (errors != nullptr) *errors = outcome.errors;
        return outcome;
    }

    // Bytes first, date second: the write stamps the file with the current time, so only setting
    // the date afterwards leaves the file carrying exactly `when`.
    void WriteOffice(const std::string& relative, const std::string& bytes, std::time_t when) {
        WriteHostFile(Office(relative), bytes);
        kwtest::SetHostMtime(Office(relative), when);
    }
    void WriteCopy(const std::string& relative, const std::string& bytes, std::time_t when) {
        // Saved anew, as editors save: fusefat neither shrinks a file in place
        // nor keeps the folder sound when asked to.
        fs::remove(Copy(relative));
        // The date is set after the write for the same reason as in WriteOffice.
        WriteHostFile(Copy(relative), bytes);
        kwtest::SetHostMtime(Copy(relative), when);
    }

    // Every file below the temporary folder (but the record and standard
    // error) with its bytes and date, to compare a tree before and after.
    std::map<std::string, std::string> Files() const {
        // Keys are full host paths and values are the bytes, '@', then the modification time, e.g.
        // "first A.TXT@" followed by kMade, so a change of contents or of date alone makes two
        // maps differ.
        std::map<std::string, std::string> files;
        // The walk covers the whole fixture, data/Trash included, so a dry run that moved a file
        // into the trash would be caught as a change too.
        for (const auto& entry : fs::recursive_directory_iterator(base_)) {
            if (!entry.is_regular_file()) continue;
            const std::string name = entry.path().filename().string();
            // A file named stderr.txt is skipped at any depth, like the record and its side files.
            if (name.starts_with(kRecord) || name == "stderr.txt") continue;
            files[entry.path().string()] =
                ReadHostFile(entry.path().string()) + "@" +
                std::to_string(kwtest::GetHostMtime(entry.path().string()));
        }
        return files;
    }

    // The record's rows as text; "" when there is no record.
    std::string RecordRows() const {
        // Two cases stand apart: "" means no record file at all, "(empty)" means a record with no
        // rows, so a test can tell a missing record from one that was emptied.
        const std::string path = Root() + "/" + kRecord;
        if (!kwtest::HostExists(path)) return "";
        sqlite3* db = nullptr;
        std::string rows;
        // Read-write, as any host opens it: a killed command's journal is rolled back.
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
            // Each row becomes one line of '|'-joined columns with SQL NULL shown as "NULL"; after
            // TakeOut the row for C:\W\S\A.TXT carries office_size and copy_size 11, the length of
            // "first A.TXT". ORDER BY office_path keeps the text the same from one reading to the
            // next.
            sqlite3_exec(
                db,
                "SELECT office_path, office_date, office_time, office_size, copy_date,"
                " copy_time, copy_size, hash FROM copies ORDER BY office_path",
                [](void* out, int count, char** values, char**) {
                    for (int i = 0; i < count; ++i) {
                        *static_cast<std::string*>(out) += values[i] ? values[i] : "NULL";
                        *static_cast<std::string*>(out) += i + 1 < count ? "|" : "\n";
                    }
                    // Returning 0 lets sqlite3_exec go on to the next row; a nonzero value would
                    // abort the query.
                    return 0;
                },
                &rows, nullptr);
        }
        // The handle is closed whether or not the open succeeded, as SQLite may return a handle
        // even on failure, and closing a null handle does nothing.
        sqlite3_close(db);
        // A record that cannot be opened or queried also yields "(empty)", since no row was
        // appended.
        return rows.empty() ? "(empty)" : rows;
    }

    // Runs SQLite's integrity check on the record: a sound database gives the single row "ok",
    // otherwise one message per problem, which the callback concatenates. "" means the record
    // could not be opened.
    std::string IntegrityCheck() const {
        sqlite3* db = nullptr;
        std::string result;
        const std::string path = Root() + "/" + kRecord;
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
            sqlite3_exec(
                db, "PRAGMA integrity_check",
                [](void* out, int, char** values, char**) {
                    *static_cast<std::string*>(out) += values[0] ? values[0] : "";
                    return 0;
                },
                &result, nullptr);
        }
        sqlite3_close(db);
        return result;
    }

    // Used by helpers that look outside the two drives, such as Trashed, the hard-link test and
    // the killed process.
    const std::string& base() const { return base_; }

  private:
    // Root of the fixture's temporary tree; everything the fixture writes lies below it.
    std::string base_;
    // Null unless the fixture was built with onFat; UnmountAndCheck then reports a sound stick.
    std::unique_ptr<kwtest::FatImage> stick_;
};

// The action lines of a sync's output (all but the summary).
std::vector<std::string> ActionLines(const std::string& output) {
    // Splits on newlines and keeps every line that does not begin with "sync:", the start of the
    // summary line; action lines keep their order so the dry run can be compared line by line with
    // the real run.
    std::vector<std::string> lines;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) {
        if (!line.starts_with("sync:")) lines.push_back(line);
    }
    return lines;
}

// Returns the first "sync:" line, or "" when there is none, so the dry-run check then fails
// instead of matching by accident.
std::string Summary(const std::string& output) {
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with("sync:")) return line;
    }
    return "";
}

// Office tree C:\W\S with A.TXT .. D.TXT, taken out with add-tree.
void TakeOut(SyncFixture& f) {
    // Four 11-byte files, "first A.TXT" to "first D.TXT", all dated kMade; every case starts from
    // this state with one record row per file.
    for (const char* name : {"A.TXT", "B.TXT", "C.TXT", "D.TXT"}) {
        f.WriteOffice(std::string("W/S/") + name, std::string("first ") + name, kMade);
    }
    // add-tree copies all of C:\W matching '*.*' into the briefcase and writes the record rows
    // that later syncs compare against.
    const kwtest::CommandOutcome out = f.Run("add-tree 'A:\\BC' 'C:\\W' '*.*'");
    // A fatal assertion here ends only this helper; the failure is still recorded against the
    // calling test.
    ASSERT_EQ(out.exitCode, 0) << out.output;
    // One copy is read back to confirm the copies landed where Copy() looks for them.
    ASSERT_EQ(ReadHostFile(f.Copy("W/S/A.TXT")), "first A.TXT");
}

// One row of the table-driven test below; each row runs in a fresh fixture after TakeOut.
struct SyncCase {
    const char* name;
    // Applied after TakeOut to set up the situation the case is about.
    std::function<void(SyncFixture&)> edit;
    // Inserted between "sync" or "sync --dry-run" and the briefcase path; "" for a plain sync.
    const char* flags;
    const char* expectedLine;  // start of the one action line ("" for none)
    // Expected from the dry run, the real run and the following sync alike: 0 when everything was
    // carried, 1 when a conflict is left.
    int exitCode;
    // Checks on the files after the real run.
    std::function<void(const SyncFixture&)> check;
    bool changesNothing = false;  // the real run leaves files and record as they were
};

// For every case the dry run must change neither files nor record and must print exactly the
// action lines the real run then prints; after the real run a further sync must find nothing new
// to carry.
TEST(BriefcaseSync, EveryCaseDryRunThenRealRunThenNothingLeft) {
    const std::vector<SyncCase> cases = {
        {"office edited: the copy is refreshed",
         [](SyncFixture& f) { f.WriteOffice("W/S/A.TXT", "office edit", kMade + 100); }, "",
         "refresh   C:\\W\\S\\A.TXT", 0,
         [](const SyncFixture& f) { EXPECT_EQ(ReadHostFile(f.Copy("W/S/A.TXT")), "office edit"); }},
        {"copy edited: returned and kept on the stick",
         [](SyncFixture& f) { f.WriteCopy("W/S/B.TXT", "stick edit", kMade + 100); }, "",
         "return    C:\\W\\S\\B.TXT", 0,
         [](const SyncFixture& f) {
             EXPECT_EQ(ReadHostFile(f.Office("W/S/B.TXT")), "stick edit");
             EXPECT_EQ(ReadHostFile(f.Copy("W/S/B.TXT")), "stick edit");
         }},
        {"copy edited, --return-only: returned and taken out",
         [](SyncFixture& f) { f.WriteCopy("W/S/B.TXT", "stick edit", kMade + 100); },
         "--return-only", "return    C:\\W\\S\\B.TXT", 0,
         [](const SyncFixture& f) {
             EXPECT_EQ(ReadHostFile(f.Office("W/S/B.TXT")), "stick edit");
             EXPECT_FALSE(kwtest::HostExists(f.Copy("W/S/B.TXT")));
         }},
        {"copy edited earlier than an office edit: still a conflict, nothing written",
         [](SyncFixture& f) {
             // The copy is dated before the office edit, so by date the office side is newer, yet
             // both sides changed since the record and the case expects a conflict with nothing
             // written.
             f.WriteCopy("W/S/C.TXT", "stick edit", kMade + 100);
             f.WriteOffice("W/S/C.TXT", "office edit", kMade + 200);
         },
         "", "conflict  C:\\W\\S\\C.TXT", 1,
         [](const SyncFixture& f) {
             EXPECT_EQ(ReadHostFile(f.Office("W/S/C.TXT")), "office edit");
             EXPECT_EQ(ReadHostFile(f.Copy("W/S/C.TXT")), "stick edit");
         },
         true},
        {"conflict settled for the office",
         [](SyncFixture& f) {
             // Here the copy is the newer one, and --prefer office still takes the office side:
             // the flag decides, not the dates.
             f.WriteCopy("W/S/C.TXT", "stick edit", kMade + 200);
             f.WriteOffice("W/S/C.TXT", "office edit", kMade + 100);
         },
         "--prefer office", "refresh   C:\\W\\S\\C.TXT", 0,
         [](const SyncFixture& f) {
             EXPECT_EQ(ReadHostFile(f.Copy("W/S/C.TXT")), "office edit");
             EXPECT_EQ(ReadHostFile(f.Office("W/S/C.TXT")), "office edit");
         }},
        {"conflict settled for the briefcase",
         [](SyncFixture& f) {
             f.WriteCopy("W/S/C.TXT", "stick edit", kMade + 100);
             f.WriteOffice("W/S/C.TXT", "office edit", kMade + 200);
         },
         "--prefer briefcase", "return    C:\\W\\S\\C.TXT", 0,
         [](const SyncFixture& f) {
             EXPECT_EQ(ReadHostFile(f.Office("W/S/C.TXT")), "stick edit");
             EXPECT_EQ(ReadHostFile(f.Copy("W/S/C.TXT")), "stick edit");
         }},
        {"the same edit on both sides is no conflict",
         [](SyncFixture& f) {
             // Identical bytes and date on both sides: both changed, but to the same thing, so the
             // case expects no action line at all.
             f.WriteCopy("W/S/C.TXT", "same edit", kMade + 100);
             f.WriteOffice("W/S/C.TXT", "same edit", kMade + 100);
         },
         "", "", 0, [](const SyncFixture&) {}},
        {"office file deleted: listed, the copy stays",
         [](SyncFixture& f) { fs::remove(f.Office("W/S/D.TXT")); }, "",
         "deleted in office C:\\W\\S\\D.TXT", 0,
         [](const SyncFixture& f) { EXPECT_TRUE(kwtest::HostExists(f.Copy("W/S/D.TXT"))); }, true},
        {"new office file: listed only",
         [](SyncFixture& f) { f.WriteOffice("W/S/E.TXT", "new", kMade + 100); }, "",
         "new       C:\\W\\S\\E.TXT", 0,
         [](const SyncFixture& f) { EXPECT_FALSE(kwtest::HostExists(f.Copy("W/S/E.TXT"))); }, true},
        {"new office file with --add-new: added",
         [](SyncFixture& f) { f.WriteOffice("W/S/E.TXT", "new", kMade + 100); }, "--add-new",
         "add       C:\\W\\S\\E.TXT", 0,
         [](const SyncFixture& f) { EXPECT_EQ(ReadHostFile(f.Copy("W/S/E.TXT")), "new"); }},
        {"an office file only touched, the copy edited: returned",
         [](SyncFixture& f) {
             // Only the office date moves, to kMade + 300, later than the copy's edit; the office
             // bytes are still "first A.TXT", and the case expects a return rather than a
             // conflict.
             kwtest::SetHostMtime(f.Office("W/S/A.TXT"), kMade + 300);
             f.WriteCopy("W/S/A.TXT", "stick edit", kMade + 100);
         },
         "", "return    C:\\W\\S\\A.TXT", 0,
         [](const SyncFixture& f) {
             EXPECT_EQ(ReadHostFile(f.Office("W/S/A.TXT")), "stick edit");
         }},
    };
    for (const SyncCase& c : cases) {
        // Adds the case name to every failure reported inside this iteration.
        SCOPED_TRACE(c.name);
        // A new fixture per case, so one case's edits and record cannot leak into the next.
        SyncFixture f;
        TakeOut(f);
        c.edit(f);
        // The trailing space separates flags from the path: "--add-new" gives "sync --add-new
        // 'A:\BC'", and "" gives "sync  'A:\BC'" with a double space.
        const std::string flags = std::string(c.flags) + " ";

        const auto filesBefore = f.Files();
        const std::string recordBefore = f.RecordRows();
        // The record must exist before the comparisons; with no record both readings would be ""
        // and the dry-run record check would pass without testing anything.
        ASSERT_NE(recordBefore, "");
        const kwtest::CommandOutcome dry = f.Run("sync --dry-run " + flags + "'A:\\BC'");
        EXPECT_EQ(dry.exitCode, c.exitCode) << dry.output;
        EXPECT_EQ(f.Files(), filesBefore) << "the dry run changed a file";
        EXPECT_EQ(f.RecordRows(), recordBefore) << "the dry run changed the record";
        // The summary of a dry run must say so, so its output cannot be mistaken for a real
        // sync's.
        EXPECT_NE(Summary(dry.output).find("dry run"), std::string::npos) << dry.output;

        const kwtest::CommandOutcome real = f.Run("sync " + flags + "'A:\\BC'");
        EXPECT_EQ(real.exitCode, c.exitCode) << real.output;
        const std::vector<std::string> lines = ActionLines(real.output);
        // Same lines in the same order: the dry run is an exact plan of the real run.
        EXPECT_EQ(lines, ActionLines(dry.output)) << "the dry run did not say what sync does";
        // An empty expectedLine means the case expects no action line.
        if (*c.expectedLine == '\0') {
            EXPECT_TRUE(lines.empty()) << real.output;
        } else {
            // Exactly one line, matched by its start because the line may carry detail after the
            // path.
            ASSERT_EQ(lines.size(), 1u) << real.output;
            EXPECT_TRUE(lines[0].starts_with(c.expectedLine)) << lines[0];
        }
        c.check(f);
        // Conflicts and listed-only changes must leave every file and the record exactly as they
        // were, dates included.
        if (c.changesNothing) {
            EXPECT_EQ(f.Files(), filesBefore);
            EXPECT_EQ(f.RecordRows(), recordBefore);
        }

        // Whatever was done is recorded: a second sync finds nothing new to do.
        const kwtest::CommandOutcome again = f.Run("sync -v 'A:\\BC'");
        // A conflict is still open on the second run, so that run exits 1 again; every other case
        // exits 0.
        EXPECT_EQ(again.exitCode, c.exitCode) << again.output;
        // The leading space matters: "10 refreshed" contains "0 refreshed" but not " 0 refreshed".
        EXPECT_NE(again.output.find(" 0 refreshed, 0 returned, 0 added"), std::string::npos)
            << again.output;
    }
}

// Creations, deletions and folders, both ways: each case's lines (in order),
// the files afterwards, and a second sync that finds nothing left to carry.
struct CarryCase {
    // Shown through SCOPED_TRACE when a check of this case fails.
    const char* name;
    std::function<void(SyncFixture&)> edit;
    const char* flags;
    // Each entry must be the start of the action line at the same position; the number of lines
    // must match as well, so order and count both count.
    std::vector<std::string> expectedLines;  // starts of the action lines, in order
    int exitCode;
    std::function<void(const SyncFixture&)> check;
    // False where something is left listed or in conflict, so a further sync would still print it.
    bool settled = true;  // a second plain sync then has no line to print
};

// The office files in the trash (XDG_DATA_HOME below the fixture), by name.
std::map<std::string, std::string> Trashed(const SyncFixture& f) {
    // The trash has the freedesktop layout: contents under Trash/files, one .trashinfo per item
    // under Trash/info. The map goes from file name to contents and is empty when the files folder
    // is missing.
    std::map<std::string, std::string> files;
    const std::string folder = f.base() + "/data/Trash/files";
    if (!fs::exists(folder)) return files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        files[entry.path().filename().string()] = ReadHostFile(entry.path().string());
    }
    return files;
}

// A file of drive C outside W\S, taken out too: a deletion of all of W\S is
// then not every file of the drive.
void KeepAnotherFile(SyncFixture& f) {
    f.WriteOffice("K/KEEP.TXT", "kept", kMade);
    // The extra file gets its own row, so when W\S disappears drive C still has one tracked file
    // present.
    const kwtest::CommandOutcome out = f.Run("add 'A:\\BC' 'C:\\K\\KEEP.TXT'");
    ASSERT_EQ(out.exitCode, 0) << out.output;
}

// The parameter is true when drive A is a FAT image and false when it is a plain host folder.
class CarryOnMedium : public ::testing::TestWithParam<bool> {};

TEST_P(CarryOnMedium, CreationsDeletionsAndFoldersBothWays) {
    const bool onFat = GetParam();
    if (onFat) {
        // A non-empty reason means the FAT image cannot be used here; the Fat variant is then
        // skipped, not failed.
        if (const std::string why = kwtest::FatImage::Unavailable(); !why.empty())
            GTEST_SKIP() << why;
    }
    const std::vector<CarryCase> cases = {
        {"a file made on the stick is created in the office",
         [](SyncFixture& f) { f.WriteCopy("W/S/N.TXT", "road", kMade + 100); },
         "",
         {"create    C:\\W\\S\\N.TXT"},
         0,
         [](const SyncFixture& f) { EXPECT_EQ(ReadHostFile(f.Office("W/S/N.TXT")), "road"); }},
        {"a folder made on the stick is created with its files",
         [](SyncFixture& f) { f.WriteCopy("W/ROAD/X.TXT", "road", kMade + 100); },
         "",
         {"create folder C:\\W\\ROAD", "create    C:\\W\\ROAD\\X.TXT"},
         0,
         [](const SyncFixture& f) { EXPECT_EQ(ReadHostFile(f.Office("W/ROAD/X.TXT")), "road"); }},
        {"a copy deleted on the stick is listed, never offered as new",
         [](SyncFixture& f) { fs::remove(f.Copy("W/S/D.TXT")); },
         "",
         {"deleted in briefcase C:\\W\\S\\D.TXT"},
         0,
         [](const SyncFixture& f) { EXPECT_TRUE(kwtest::HostExists(f.Office("W/S/D.TXT"))); },
         false},
        {"a copy deleted on the stick, --delete: the office file goes to the trash",
         [](SyncFixture& f) { fs::remove(f.Copy("W/S/D.TXT")); },
         "--delete",
         {"delete    C:\\W\\S\\D.TXT"},
         0,
         [](const SyncFixture& f) {
             // With --delete the office file is moved into the trash rather than removed: its
             // bytes "first D.TXT" turn up under Trash/files.
             EXPECT_FALSE(kwtest::HostExists(f.Office("W/S/D.TXT")));
             EXPECT_EQ(Trashed(f), (std::map<std::string, std::string>{{"D.TXT", "first D.TXT"}}));
             // The .trashinfo names the original host path on a line of its own and carries a
             // deletion date, the two keys a trash needs to restore the file.
             const std::string info = ReadHostFile(f.base() + "/data/Trash/info/D.TXT.trashinfo");
             EXPECT_NE(info.find("Path=" + f.Office("W/S/D.TXT") + "\n"), std::string::npos)
                 << info;
             EXPECT_NE(info.find("DeletionDate="), std::string::npos) << info;
         }},
        {"an office file deleted, --delete: the copy is removed",
         [](SyncFixture& f) { fs::remove(f.Office("W/S/C.TXT")); },
         "--delete",
         {"delete    C:\\W\\S\\C.TXT"},
         0,
         [](const SyncFixture& f) { EXPECT_FALSE(kwtest::HostExists(f.Copy("W/S/C.TXT"))); }},
        {"an office deletion against a stick edit is a conflict, even with --delete",
         [](SyncFixture& f) {
             // The office file is gone but the copy was edited since the last sync; carrying the
             // deletion would lose the edit, so even --delete yields a conflict.
             fs::remove(f.Office("W/S/C.TXT"));
             f.WriteCopy("W/S/C.TXT", "stick edit", kMade + 100);
         },
         "--delete",
         {"conflict  C:\\W\\S\\C.TXT"},
         1,
         [](const SyncFixture& f) { EXPECT_EQ(ReadHostFile(f.Copy("W/S/C.TXT")), "stick edit"); },
         false},
        {"a stick deletion against an office edit is a conflict, even with --delete",
         [](SyncFixture& f) {
             // Mirror case: the copy is gone and the office file edited; nothing may reach the
             // trash.
             fs::remove(f.Copy("W/S/C.TXT"));
             f.WriteOffice("W/S/C.TXT", "office edit", kMade + 100);
         },
         "--delete",
         {"conflict  C:\\W\\S\\C.TXT"},
         1,
         [](const SyncFixture& f) {
             EXPECT_EQ(ReadHostFile(f.Office("W/S/C.TXT")), "office edit");
             // The trash stays empty: --delete did not act on the conflict.
             EXPECT_TRUE(Trashed(f).empty());
         },
         false},
        {"an edit against a deletion settled for the edit brings the file back",
         [](SyncFixture& f) {
             // Same setup as the office-deletion conflict; --prefer briefcase settles it for the
             // edit and brings the office file back with a create.
             fs::remove(f.Office("W/S/C.TXT"));
             f.WriteCopy("W/S/C.TXT", "stick edit", kMade + 100);
         },
         "--prefer briefcase",
         {"create    C:\\W\\S\\C.TXT"},
         0,
         [](const SyncFixture& f) {
             EXPECT_EQ(ReadHostFile(f.Office("W/S/C.TXT")), "stick edit");
         }},
        {"a rename on the stick is a deletion and a creation",
         [](SyncFixture& f) { fs::rename(f.Copy("W/S/A.TXT"), f.Copy("W/S/R.TXT")); },
         "",
         {"deleted in briefcase C:\\W\\S\\A.TXT", "create    C:\\W\\S\\R.TXT"},
         0,
         [](const SyncFixture& f) {
             // Without --delete the rename shows as a listed deletion of A.TXT plus a creation of
             // R.TXT, so the office ends up with both names; the case is not settled because the
             // deletion stays listed.
             EXPECT_EQ(ReadHostFile(f.Office("W/S/R.TXT")), "first A.TXT");
             EXPECT_TRUE(kwtest::HostExists(f.Office("W/S/A.TXT")));
         },
         false},
        // fusefat dates a file it renames: there the rename is carried as a
        // deletion and a creation, so that both sides keep one date.
        {"a rename on the stick, --delete: the office file is renamed, not copied",
         [](SyncFixture& f) { fs::rename(f.Copy("W/S/A.TXT"), f.Copy("W/S/R.TXT")); }, "--delete",
         onFat ? std::vector<std::string>{"delete    C:\\W\\S\\A.TXT", "create    C:\\W\\S\\R.TXT"}
               : std::vector<std::string>{"renamed   C:\\W\\S\\R.TXT"},
         0,
         [onFat](const SyncFixture& f) {
             // Either way only R.TXT remains in the office, holding the old bytes.
             EXPECT_EQ(ReadHostFile(f.Office("W/S/R.TXT")), "first A.TXT");
             EXPECT_FALSE(kwtest::HostExists(f.Office("W/S/A.TXT")));
             // On FAT the delete-and-create path applies, so the date and trash checks below hold
             // for the plain folder only.
             if (onFat) return;
             // A true rename keeps the office file's date kMade and trashes nothing.
             EXPECT_EQ(kwtest::GetHostMtime(f.Office("W/S/R.TXT")), kMade);
             EXPECT_TRUE(Trashed(f).empty());
         }},
        {"a renamed copy also edited is a deletion and a creation",
         [](SyncFixture& f) {
             // Renamed and then rewritten: the contents no longer match, so the case expects a
             // delete of A.TXT (one file in the trash) and a create of R.TXT.
             fs::rename(f.Copy("W/S/A.TXT"), f.Copy("W/S/R.TXT"));
             f.WriteCopy("W/S/R.TXT", "first A.TXT, edited", kMade + 100);
         },
         "--delete",
         {"delete    C:\\W\\S\\A.TXT", "create    C:\\W\\S\\R.TXT"},
         0,
         [](const SyncFixture& f) {
             EXPECT_EQ(ReadHostFile(f.Office("W/S/R.TXT")), "first A.TXT, edited");
             EXPECT_EQ(Trashed(f).size(), 1u);
         }},
        {"a new office folder is listed, found by listing",
         [](SyncFixture& f) {
             f.WriteOffice("W/NEW/F.TXT", "new", kMade + 100);
             // A later date on the stick's folder hides nothing.
             kwtest::SetHostMtime(f.Copy("W"), kMade + 900);
         },
         "",
         {"new folder C:\\W\\NEW"},
         0,
         [](const SyncFixture& f) { EXPECT_FALSE(kwtest::HostExists(f.Copy("W/NEW"))); },
         false},
        {"an empty office folder is nothing to carry",
         [](SyncFixture& f) { fs::create_directories(f.Office("W/EMPTY")); },
         "--add-new",
         {},
         0,
         [](const SyncFixture& f) { EXPECT_FALSE(kwtest::HostExists(f.Copy("W/EMPTY"))); }},
        {"a new office folder with --add-new: added with its files",
         [](SyncFixture& f) {
             // A two-level new folder: the expected lines give each folder before its files, and
             // SUB's file before F.TXT, in exactly this order.
             f.WriteOffice("W/NEW/F.TXT", "new", kMade + 100);
             f.WriteOffice("W/NEW/SUB/G.TXT", "deeper", kMade + 100);
         },
         "--add-new",
         {"add folder C:\\W\\NEW", "add folder C:\\W\\NEW\\SUB", "add       C:\\W\\NEW\\SUB\\G.TXT",
          "add       C:\\W\\NEW\\F.TXT"},
         0,
         [](const SyncFixture& f) {
             EXPECT_EQ(ReadHostFile(f.Copy("W/NEW/SUB/G.TXT")), "deeper");
         }},
        {"an office folder deleted, --delete: its copies and folder go",
         [](SyncFixture& f) {
             // With KEEP.TXT still present, losing all of W\S is not the loss of every tracked
             // file of drive C, so --delete carries it: four file deletions, then the folder.
             KeepAnotherFile(f);
             fs::remove_all(f.Office("W/S"));
         },
         "--delete",
         {"delete    C:\\W\\S\\A.TXT", "delete    C:\\W\\S\\B.TXT", "delete    C:\\W\\S\\C.TXT",
          "delete    C:\\W\\S\\D.TXT", "delete folder C:\\W\\S"},
         0,
         [](const SyncFixture& f) { EXPECT_FALSE(kwtest::HostExists(f.Copy("W/S"))); }},
        {"a stick folder deleted, --delete: its office files go to the trash",
         [](SyncFixture& f) {
             // Mirror of the previous case from the stick side; the four office files go to the
             // trash.
             KeepAnotherFile(f);
             fs::remove_all(f.Copy("W/S"));
         },
         "--delete",
         {"delete    C:\\W\\S\\A.TXT", "delete    C:\\W\\S\\B.TXT", "delete    C:\\W\\S\\C.TXT",
          "delete    C:\\W\\S\\D.TXT", "delete folder C:\\W\\S"},
         0,
         [](const SyncFixture& f) {
             EXPECT_FALSE(kwtest::HostExists(f.Office("W/S")));
             EXPECT_EQ(Trashed(f).size(), 4u);
         }},
        {"every office file of a drive gone (a share not mounted): no deletion carried",
         [](SyncFixture& f) { fs::remove_all(f.Office("W")); },
         "--delete",
         {"conflict  C:\\W\\S\\A.TXT", "conflict  C:\\W\\S\\B.TXT", "conflict  C:\\W\\S\\C.TXT",
          "conflict  C:\\W\\S\\D.TXT"},
         1,
         [](const SyncFixture& f) { EXPECT_TRUE(kwtest::HostExists(f.Copy("W/S/A.TXT"))); },
         false},
        {"every copy of a drive gone (another stick): no deletion carried",
         [](SyncFixture& f) { fs::remove_all(f.Copy("")); },
         "--delete",
         {"conflict  C:\\W\\S\\A.TXT", "conflict  C:\\W\\S\\B.TXT", "conflict  C:\\W\\S\\C.TXT",
          "conflict  C:\\W\\S\\D.TXT"},
         1,
         [](const SyncFixture& f) {
             // Nothing on the office side was removed or trashed when every copy of drive C
             // vanished.
             EXPECT_TRUE(kwtest::HostExists(f.Office("W/S/A.TXT")));
             EXPECT_TRUE(Trashed(f).empty());
         },
         false},
    };
    for (const CarryCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The medium follows the test parameter for every case.
        SyncFixture f(onFat);
        TakeOut(f);
        c.edit(f);
        // The real command is built from the same flags as the dry run below.
        const std::string run = "sync " + std::string(c.flags) + " 'A:\\BC'";
        const auto filesBefore = f.Files();
        const kwtest::CommandOutcome planned =
            f.Run("sync --dry-run " + std::string(c.flags) + " 'A:\\BC'");
        EXPECT_EQ(planned.exitCode, c.exitCode) << planned.output;
        // Only files are compared here; this test does not check the record across the dry run.
        EXPECT_EQ(f.Files(), filesBefore) << "the dry run changed a file";

        const kwtest::CommandOutcome real = f.Run(run);
        EXPECT_EQ(real.exitCode, c.exitCode) << real.output;
        const std::vector<std::string> lines = ActionLines(real.output);
        EXPECT_EQ(lines, ActionLines(planned.output)) << "the dry run did not say what sync does";
        // A fatal check, so a wrong count stops before the loop could index past the end of
        // expectedLines.
        ASSERT_EQ(lines.size(), c.expectedLines.size()) << real.output;
        for (size_t i = 0; i < lines.size(); ++i) {
            EXPECT_TRUE(lines[i].starts_with(c.expectedLines[i])) << lines[i];
        }
        c.check(f);
        // Only settled cases must reach a state in which a plain sync exits 0 and prints no action
        // line.
        if (c.settled) {
            const kwtest::CommandOutcome again = f.Run("sync 'A:\\BC'");
            EXPECT_EQ(again.exitCode, 0) << again.output;
            EXPECT_TRUE(ActionLines(again.output).empty()) << again.output;
        }
        // "" for a plain folder; for a FAT stick it is the fsck report after unmounting, which
        // must be empty after every case.
        EXPECT_EQ(f.UnmountAndCheck(), "");
    }
}

// Runs each parameterized test twice, the variants named Folder and Fat.
INSTANTIATE_TEST_SUITE_P(Media, CarryOnMedium, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& param) {
                             return param.param ? std::string("Fat") : std::string("Folder");
                         });

TEST(BriefcaseSync, OutputLevelsAndBadArguments) {
    SyncFixture f;
    TakeOut(f);
    // A's office file is edited, so A is due for a refresh.
    f.WriteOffice("W/S/A.TXT", "office edit", kMade + 100);
    // B is edited on both sides with the office date later, which makes a conflict; C and D stay
    // untouched.
    f.WriteCopy("W/S/B.TXT", "stick edit", kMade + 100);
    f.WriteOffice("W/S/B.TXT", "office edit", kMade + 200);

    const kwtest::CommandOutcome verbose = f.Run("sync -n -v 'A:\\BC'");
    // -v adds "same" lines for the untouched C and D, giving four lines with A's refresh and B's
    // conflict.
    EXPECT_EQ(ActionLines(verbose.output).size(), 4u) << verbose.output;  // two of them "same"
    EXPECT_NE(verbose.output.find("same      C:\\W\\S\\C.TXT"), std::string::npos);

    const kwtest::CommandOutcome quiet = f.Run("sync -n -q 'A:\\BC'");
    // -q keeps only the conflict, and the exit code still reports it.
    EXPECT_EQ(quiet.exitCode, 1);
    ASSERT_EQ(ActionLines(quiet.output).size(), 1u) << quiet.output;
    EXPECT_TRUE(quiet.output.starts_with("conflict  C:\\W\\S\\B.TXT")) << quiet.output;
    // Both sides are named with date and size.
    EXPECT_NE(quiet.output.find("office 2023-11-1"), std::string::npos) << quiet.output;
    // "office edit" is 11 bytes; the office side is named first, followed by the briefcase side.
    EXPECT_NE(quiet.output.find("11 bytes; briefcase"), std::string::npos) << quiet.output;

    // Each is a usage error with exit 2: an unknown --prefer value, no briefcase, -q together with
    // -v, and a drive letter that has no mapping.
    for (const char* bad :
         {"sync --prefer neither 'A:\\BC'", "sync", "sync -q -v 'A:\\BC'", "sync 'Q:\\BC'"}) {
        EXPECT_EQ(f.Run(bad).exitCode, 2) << bad;
    }
}

// What no DOS path can name is never synced; sync says so rather than pass
// over it, on either side, and fails nothing for it.
TEST(BriefcaseSync, NamesNoDosPathCanCarryAreNamedNotSynced) {
    SyncFixture f;
    TakeOut(f);
    // A colon in an office file's name.
    f.WriteOffice("W/S/Notes: today.txt", "office", kMade + 100);
    // A colon in a copy's name, on the stick side.
    f.WriteCopy("W/S/b:c.txt", "stick", kMade + 100);
    // One host folder whose single name holds a backslash, "2024\12", which a DOS path would read
    // as two folders.
    kwtest::MakeHostDirs(f.Office("W/S/2024\\12"));

    const kwtest::CommandOutcome run = f.Run("sync 'A:\\BC'");
    // Such names are reported but do not make the sync fail.
    EXPECT_EQ(run.exitCode, 0) << run.output;
    for (const char* line : {"no name   C:\\W\\S\\Notes: today.txt  (its name holds ':'",
                             "no name   C:\\W\\S\\2024\\12  (its name holds '\\'",
                             "no name   A:\\BC\\C\\W\\S\\b:c.txt  (its name holds ':'"}) {
        EXPECT_NE(run.output.find(line), std::string::npos) << line << "\n" << run.output;
    }
    // The summary counts all three, the folder included.
    EXPECT_NE(run.output.find(", 3 with no DOS name\n"), std::string::npos) << run.output;
    EXPECT_EQ(ReadHostFile(f.Office("W/S/Notes: today.txt")), "office");
    EXPECT_EQ(ReadHostFile(f.Copy("W/S/b:c.txt")), "stick");
    // With -q nothing at all is printed here: the notes are not shown and no other line is due.
    EXPECT_EQ(f.Run("sync -q 'A:\\BC'").output, "");
}

TEST(BriefcaseSync, ReturnAndForcedAddRefuseToOverwriteAnEdit) {
    SyncFixture f;
    TakeOut(f);
    // The office file was edited after the copy was made, but the copy's
    // later edit makes it "newer" by date: the library alone would return it.
    f.WriteOffice("W/S/A.TXT", "office edit", kMade + 100);
    f.WriteCopy("W/S/A.TXT", "stick edit", kMade + 200);
    // The copy's DOS path, quoted for the command line.
    const std::string copyA = "'A:\\BC\\C\\W\\S\\A.TXT'";

    // return without --force must refuse because the office file changed since the last sync: exit
    // 1, and the office edit stays.
    const kwtest::CommandOutcome refused = f.Run("return 'A:\\BC' " + copyA);
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.output.find("conflict"), std::string::npos) << refused.output;
    EXPECT_EQ(ReadHostFile(f.Office("W/S/A.TXT")), "office edit");

    // status reports the same conflict; with --json the path appears JSON-escaped, each backslash
    // doubled, then doubled again in this C++ literal.
    const kwtest::CommandOutcome status = f.Run("status 'A:\\BC'");
    EXPECT_NE(status.output.find("conflict  C:\\W\\S\\A.TXT"), std::string::npos) << status.output;
    const kwtest::CommandOutcome json = f.Run("status --json 'A:\\BC'");
    EXPECT_NE(json.output.find("\"office_path\": \"C:\\\\W\\\\S\\\\A.TXT\""), std::string::npos)
        << json.output;

    // add --force must likewise refuse to overwrite the copy's edit.
    const kwtest::CommandOutcome addRefused = f.Run("add --force 'A:\\BC' 'C:\\W\\S\\A.TXT'");
    EXPECT_EQ(addRefused.exitCode, 1);
    EXPECT_NE(addRefused.output.find("conflict"), std::string::npos) << addRefused.output;
    EXPECT_EQ(ReadHostFile(f.Copy("W/S/A.TXT")), "stick edit");

    // A copy that was not edited is refreshed by a forced add as before.
    f.WriteOffice("W/S/B.TXT", "office edit", kMade + 100);
    // B's copy is as recorded, so a forced add refreshes it from the office.
    EXPECT_EQ(f.Run("add --force 'A:\\BC' 'C:\\W\\S\\B.TXT'").exitCode, 0);
    EXPECT_EQ(ReadHostFile(f.Copy("W/S/B.TXT")), "office edit");

    // --force on return (and --discard-copy-edits on add) overwrite on purpose.
    const kwtest::CommandOutcome forced = f.Run("return --force 'A:\\BC' " + copyA);
    EXPECT_EQ(forced.exitCode, 0) << forced.output;
    EXPECT_EQ(ReadHostFile(f.Office("W/S/A.TXT")), "stick edit");
    EXPECT_FALSE(kwtest::HostExists(f.Copy("W/S/A.TXT")));
    EXPECT_EQ(f.RecordRows().find("A.TXT"), std::string::npos) << "a returned copy is forgotten";

    f.WriteCopy("W/S/C.TXT", "stick edit", kMade + 100);
    // Without --force the flag is a usage error, exit 2.
    EXPECT_EQ(f.Run("add --discard-copy-edits 'A:\\BC' 'C:\\W\\S\\C.TXT'").exitCode, 2)
        << "it only qualifies --force";
    // Together the two flags overwrite the stick edit with the office's "first C.TXT".
    EXPECT_EQ(f.Run("add --force --discard-copy-edits 'A:\\BC' 'C:\\W\\S\\C.TXT'").exitCode, 0);
    EXPECT_EQ(ReadHostFile(f.Copy("W/S/C.TXT")), "first C.TXT");

    // Every conflict was settled above, so a plain sync exits 0.
    const kwtest::CommandOutcome settled = f.Run("sync 'A:\\BC'");
    EXPECT_EQ(settled.exitCode, 0) << settled.output;
}

// The refusal names the side whose edit would be lost, its date and size, and
// with a row the size it had at the last sync. Every side's size differs, so
// a stamp of the wrong side cannot pass.
TEST(BriefcaseSync, ConflictRefusalsNameTheSideThatWouldLoseAnEdit) {
    // Matches the date part of a side's stamp without fixing its format: any run of characters
    // other than ';', '(' and ')', followed by ", ".
    const std::string stamp = "[^;()]*, ";
    struct Case {
        const char* name;
        const char* command;
        std::string expected;  // a regular expression for the line
    };
    const std::vector<Case> cases = {
        {"return over an edited office file", "return 'A:\\BC' 'A:\\BC\\C\\W\\S\\A.TXT'",
         "conflict: the office file was edited since the last sync \\(office " + stamp +
             "13 bytes; then " + stamp + "11 bytes\\); not returned"},
        {"forced add over an edited copy", "add --force 'A:\\BC' 'C:\\W\\S\\A.TXT'",
         "conflict: the briefcase copy was edited since the last sync \\(briefcase " + stamp +
             "10 bytes; then " + stamp + "11 bytes\\); not replaced"},
        {"return with no row", "return 'A:\\BC' 'A:\\BC\\C\\W\\S\\N.TXT'",
         "conflict: the office file differs and the sync record cannot tell whether it was "
         "edited \\(office " +
             stamp + "12 bytes\\); not returned"},
        {"forced add with no row", "add --force 'A:\\BC' 'C:\\W\\S\\N.TXT'",
         "conflict: the briefcase copy differs and the sync record cannot tell whether it was "
         "edited \\(briefcase " +
             stamp + "14 bytes\\); not replaced"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SyncFixture f;
        TakeOut(f);
        // The sizes all differ: office A 13 bytes ("office edit!!"), copy A 10 ("stick edit"), A
        // at the last sync 11 ("first A.TXT"), office N 12 ("office alone"), copy N 14 ("stick
        // copy too"); a message quoting any other side's size cannot match.
        f.WriteOffice("W/S/A.TXT", "office edit!!", kMade + 100);
        f.WriteCopy("W/S/A.TXT", "stick edit", kMade + 200);
        // A pair the record has never seen.
        f.WriteOffice("W/S/N.TXT", "office alone", kMade);
        f.WriteCopy("W/S/N.TXT", "stick copy too", kMade + 100);

        const kwtest::CommandOutcome refused = f.Run(c.command);
        EXPECT_EQ(refused.exitCode, 1) << refused.output;
        // regex_search finds the line anywhere in the output; the expression need not match the
        // whole text.
        EXPECT_TRUE(std::regex_search(refused.output, std::regex(c.expected))) << refused.output;
    }
}

// Every write renames a new file over its target: a second hard link to the
// old file keeps the old bytes. Each command that replaces such a file says
// so, naming it and its link count; a file with one name is not mentioned.
TEST(BriefcaseSync, AReplacedFileWithOtherHardLinksIsNamed) {
    SyncFixture f;
    TakeOut(f);
    // Root is base_/A/BC, so two levels up is base_ itself, outside both the C and A folders.
    const std::string elsewhere = f.Root() + "/../../";   // outside both drives
    f.WriteCopy("W/S/A.TXT", "stick edit", kMade + 100);  // returned by sync
    // The office A.TXT gets a second name, so replacing it by a new file leaves that name on the
    // old bytes.
    fs::create_hard_link(f.Office("W/S/A.TXT"), elsewhere + "A-LINK.TXT");
    f.WriteOffice("W/S/B.TXT", "office edit", kMade + 100);  // refreshed by sync
    // Likewise the copy of B.TXT gets a second name before the refresh replaces it.
    fs::create_hard_link(f.Copy("W/S/B.TXT"), elsewhere + "B-LINK.TXT");
    f.WriteOffice("W/S/D.TXT", "office edit", kMade + 100);  // refreshed, one name

    std::string errors;
    const kwtest::CommandOutcome synced = f.Run("sync 'A:\\BC'", &errors);
    EXPECT_EQ(synced.exitCode, 0) << synced.output << errors;
    // The warning goes to standard error, prefixed with the program and command; 2 links means 1
    // other name.
    EXPECT_NE(errors.find("briefcase: sync: C:\\W\\S\\A.TXT had 2 hard links: it is a new file "
                          "now, and its 1 other name still shows the old contents"),
              std::string::npos)
        << errors;
    EXPECT_NE(errors.find("briefcase: sync: A:\\BC\\C\\W\\S\\B.TXT had 2 hard links"),
              std::string::npos)
        << errors;
    // D.TXT had one name, so it is not mentioned.
    EXPECT_EQ(errors.find("D.TXT"), std::string::npos) << errors;
    EXPECT_EQ(ReadHostFile(f.Office("W/S/A.TXT")), "stick edit");
    // The link still reads the old bytes: the write replaced the file rather than rewriting it in
    // place.
    EXPECT_EQ(ReadHostFile(elsewhere + "A-LINK.TXT"), "first A.TXT");
    EXPECT_EQ(ReadHostFile(f.Copy("W/S/B.TXT")), "office edit");
    EXPECT_EQ(ReadHostFile(elsewhere + "B-LINK.TXT"), "first B.TXT");

    // The plain return, with two more names for the office file.
    f.WriteCopy("W/S/C.TXT", "stick edit", kMade + 100);
    // Two extra names: 3 links, so the message must say 2 other names.
    fs::create_hard_link(f.Office("W/S/C.TXT"), elsewhere + "C-LINK1.TXT");
    fs::create_hard_link(f.Office("W/S/C.TXT"), elsewhere + "C-LINK2.TXT");
    // After the refresh D's office file equals its copy, so the return has nothing to write; D
    // must not be mentioned even though it now has a second name.
    fs::create_hard_link(f.Office("W/S/D.TXT"), elsewhere + "D-LINK.TXT");
    // errors is reused; the run overwrites it with this command's standard error.
    const kwtest::CommandOutcome returned =
        f.Run("return 'A:\\BC' 'A:\\BC\\C\\W\\S\\C.TXT' 'A:\\BC\\C\\W\\S\\D.TXT'", &errors);
    EXPECT_EQ(returned.exitCode, 0) << returned.output << errors;
    EXPECT_NE(errors.find("briefcase: return: C:\\W\\S\\C.TXT had 3 hard links: it is a new "
                          "file now, and its 2 other names still show the old contents"),
              std::string::npos)
        << errors;
    EXPECT_EQ(errors.find("D.TXT"), std::string::npos) << "identical: nothing replaced\n" << errors;
    EXPECT_EQ(ReadHostFile(f.Office("W/S/C.TXT")), "stick edit");
    EXPECT_EQ(ReadHostFile(elsewhere + "C-LINK2.TXT"), "first C.TXT");
}

TEST(BriefcaseSync, TheRecordIsHiddenFromCountAndCleanup) {
    SyncFixture f;
    TakeOut(f);
    // TakeOut must have created the record.
    ASSERT_TRUE(kwtest::HostExists(f.Root() + "/" + kRecord));
    // An empty folder below the root, which cleanup is expected to remove.
    fs::create_directories(f.Root() + "/C/EMPTY");
    // stoul reads the leading number of the output: 4 copies, the record not counted.
    EXPECT_EQ(std::stoul(f.Run("count 'A:\\BC'").output), 4u);
    EXPECT_EQ(f.Run("cleanup 'A:\\BC'").exitCode, 0);
    EXPECT_FALSE(fs::exists(f.Root() + "/C/EMPTY"));
    // cleanup removes the empty folder but leaves the record.
    EXPECT_TRUE(kwtest::HostExists(f.Root() + "/" + kRecord));
    EXPECT_EQ(std::stoul(f.Run("count 'A:\\BC'").output), 4u);
    // The record is still usable: a sync exits 0.
    EXPECT_EQ(f.Run("sync 'A:\\BC'").exitCode, 0);
}

// Starts the program with standard output on a pipe; returns its pid.
pid_t Spawn(const std::vector<std::string>& args, int& output) {
    // fds[0] is the read end, fds[1] the write end.
    int fds[2];
    if (pipe(fds) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // In the child, standard output becomes the pipe's write end; standard error stays the test's
    // own.
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    // The child drops its copy of the read end, so only the parent reads.
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::vector<char*> argv;
    // posix_spawn takes char* const argv but does not change the strings; args must outlive the
    // call.
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    // posix_spawn, not posix_spawnp: args[0] must be a path, as it is not looked up in PATH. A
    // failed spawn returns -1 as pid.
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes its write end so that read returns 0 once the child's end is closed.
    close(fds[1]);
    // The caller owns the read end and must close it.
    output = fds[0];
    return pid;
}

// The rows add and add-tree write from what their copies read (nothing is
// read again to record a copy) are the rows a reading of both files gives:
// the record of an identical copy is made that way.
TEST(BriefcaseSync, RecordedCopiesMatchWhatTheFilesHold) {
    SyncFixture f;
    f.WriteOffice("W/TOP.TXT", "top", kMade);                       // the folder's own file
    f.WriteOffice("W/S/ONE.TXT", std::string(300000, 'x'), kMade);  // several blocks
    // An empty file; its row must exist too, as checked below.
    f.WriteOffice("W/S/EMPTY.TXT", "", kMade + 2);
    // A file added on its own with add rather than add-tree.
    f.WriteOffice("X/LONE.TXT", "added alone", kMade + 4);
    ASSERT_EQ(f.Run("add-tree 'A:\\BC' 'C:\\W' '*.*'").exitCode, 0);
    ASSERT_EQ(f.Run("add 'A:\\BC' 'C:\\X\\LONE.TXT'").exitCode, 0);
    // The rows as add-tree and add wrote them.
    const std::string made = f.RecordRows();
    EXPECT_NE(made.find("C:\\W\\S\\EMPTY.TXT|"), std::string::npos) << made;

    // Without the record, each copy is already identical to its office file.
    fs::remove(f.Root() + "/" + kRecord);
    // Adding each file again finds an identical copy, so its row comes from reading both files.
    for (const char* file : {"W\\TOP.TXT", "W\\S\\ONE.TXT", "W\\S\\EMPTY.TXT", "X\\LONE.TXT"}) {
        const kwtest::CommandOutcome out = f.Run(std::string("add 'A:\\BC' 'C:\\") + file + "'");
        ASSERT_EQ(out.exitCode, 0) << out.output;
    }
    // Both ways must give identical rows in every column.
    EXPECT_EQ(f.RecordRows(), made);
}

TEST(BriefcaseSync, AProcessKilledBetweenFilesLeavesThePreviousRecord) {
    SyncFixture f;
    // 400 files of 4000 bytes, so the sync has many refreshes to do and is still running when its
    // first "refresh" line arrives.
    constexpr int kFiles = 400;
    for (int i = 0; i < kFiles; ++i) {
        f.WriteOffice("W/S/F" + std::to_string(i) + ".TXT", std::string(4000, 'a'), kMade);
    }
    ASSERT_EQ(f.Run("add-tree 'A:\\BC' 'C:\\W' '*.*'").exitCode, 0);
    for (int i = 0; i < kFiles; ++i) {
        // Every office file is rewritten to 'b' at kMade + 100, so each one needs a refresh.
        f.WriteOffice("W/S/F" + std::to_string(i) + ".TXT", std::string(4000, 'b'), kMade + 100);
    }
    // The record as it stood before the sync that is about to be killed.
    const std::string recordBefore = f.RecordRows();

    int output = -1;
    // Only standard output is watched, through the pipe Spawn returns.
    const pid_t pid = Spawn({BRIEFCASE_PATH, "--drive", "C=" + f.base() + "/C", "--drive",
                             "A=" + f.base() + "/A", "sync", "A:\\BC"},
                            output);
    ASSERT_GT(pid, 0);
    std::string seen;
    char buffer[256];
    ssize_t got;
    // Reads until a "refresh" line has appeared; the loop also ends if the pipe closes or read
    // fails.
    while (seen.find("refresh") == std::string::npos &&
           (got = read(output, buffer, sizeof buffer)) > 0) {
        seen.append(buffer, static_cast<size_t>(got));
    }
    // SIGKILL cannot be caught, so the program gets no chance to finish or tidy up.
    kill(pid, SIGKILL);
    int status = 0;
    // Reaps the child so its status can be checked.
    waitpid(pid, &status, 0);
    close(output);
    // Had the sync exited by itself there would be nothing to test; WIFSIGNALED confirms it died
    // from the signal.
    ASSERT_TRUE(WIFSIGNALED(status)) << "sync ended before it could be killed: " << seen;

    // Opened read-write, so a leftover journal is rolled back; the database must then be sound.
    EXPECT_EQ(f.IntegrityCheck(), "ok");
    // The rows equal those before the killed sync: none of its work shows in the record.
    EXPECT_EQ(f.RecordRows(), recordBefore);

    // The next sync finds the files already copied the same on both sides and
    // finishes the rest, with no conflict and nothing lost.
    const kwtest::CommandOutcome resumed = f.Run("sync 'A:\\BC'");
    EXPECT_EQ(resumed.exitCode, 0) << resumed.output;
    // Samples every 37th file: 0, 37, …, 370, eleven files spread over the set.
    for (int i = 0; i < kFiles; i += 37) {
        EXPECT_EQ(ReadHostFile(f.Copy("W/S/F" + std::to_string(i) + ".TXT")),
                  std::string(4000, 'b'));
    }
    const kwtest::CommandOutcome settled = f.Run("sync 'A:\\BC'");
    // A further sync has nothing left to carry.
    EXPECT_NE(settled.output.find("0 refreshed, 0 returned"), std::string::npos) << settled.output;
}

// A stick that fills up part-way through a refresh: the failure is reported,
// both files stay as they were (copies are atomic), and the next sync offers
// the same refresh again rather than taking anything for an edit.
TEST(BriefcaseSync, ACopyThatFillsTheStickIsRetriedNotTakenForAnEdit) {
    SyncFixture f;
    const std::string stick = f.base() + "/A";
    // Only root can mount; other runs skip. size=1m makes a 1 MiB tmpfs over drive A's folder.
    if (geteuid() != 0 || mount("tmpfs", stick.c_str(), "tmpfs", 0, "size=1m") != 0) {
        GTEST_SKIP() << "mounting a small tmpfs needs root";
    }
    // Declared after f, so it is destroyed first and the tmpfs is gone before the fixture removes
    // its tree; MNT_DETACH detaches the mount even while something still uses it.
    struct Unmount {
        std::string path;
        ~Unmount() { umount2(path.c_str(), MNT_DETACH); }
    } unmount{stick};
    // Five copies of 100000 bytes, 500000 in all, fit in 1 MiB.
    const std::string made(100000, 'a');
    for (int i = 1; i <= 5; ++i) {
        f.WriteOffice("W/S/F" + std::to_string(i) + ".BIN", made, kMade);
    }
    ASSERT_EQ(f.Run("add-tree 'A:\\BC' 'C:\\W' '*.*'").exitCode, 0);
    // 900000 bytes cannot fit beside the 500000 already on the stick (1 MiB is 1048576), so the
    // refresh must fail part-way.
    const std::string big(900000, 'b');
    f.WriteOffice("W/S/F1.BIN", big, kMade + 100);

    std::string errors;
    const kwtest::CommandOutcome full = f.Run("sync 'A:\\BC'", &errors);
    EXPECT_EQ(full.exitCode, 1) << full.output;
    // The failure is reported on standard error, naming the file.
    EXPECT_NE(errors.find("C:\\W\\S\\F1.BIN: not refreshed"), std::string::npos) << errors;
    EXPECT_EQ(ReadHostFile(f.Office("W/S/F1.BIN")), big);
    // The copy keeps its old bytes: no half-written file replaced it.
    EXPECT_EQ(ReadHostFile(f.Copy("W/S/F1.BIN")), made);

    const kwtest::CommandOutcome next = f.Run("sync -n 'A:\\BC'");
    // The next dry run must offer the same refresh again, not a conflict.
    EXPECT_EQ(next.output.find("conflict  "), std::string::npos) << next.output;
    EXPECT_NE(next.output.find("refresh   C:\\W\\S\\F1.BIN"), std::string::npos) << next.output;
}

// A briefcase another host made with the plain exports: no record at all.
// Dates settle nothing: equal sides are recorded, differing ones are
// conflicts, whichever side is newer.
TEST(BriefcaseSync, ABriefcaseWithoutARecordSettlesNothingByDates) {
    // Temporary drives C and A; here the take-out goes through the library directly.
    kwtest::TempDrives drives({'C', 'A'});
    const auto office = [&](const char* name) { return drives.HostPath('C', name); };
    const auto copy = [&](const char* name) {
        // Copies live below BC/C/W on drive A, mirroring C:\W.
        return drives.HostPath('A', "BC/C/W/" + std::string(name));
    };
    for (const char* name : {"A.TXT", "B.TXT", "C.TXT", "D.TXT"}) {
        WriteHostFile(office((std::string("W/") + name).c_str()), std::string("first ") + name);
        kwtest::SetHostMtime(office((std::string("W/") + name).c_str()), kMade);
        // A fresh writable buffer for the root on each call.
        char root[] = "A:\\BC";
        // Each file is added through the library export, which leaves no sync record, as checked
        // below.
        ASSERT_EQ(KWADDFILE(root, (std::string("C:\\W\\") + name).c_str()), KWDLL_ADD_DONE);
    }
    // A: the office file is edited and dated later.
    WriteHostFile(office("W/A.TXT"), "office edit");
    kwtest::SetHostMtime(office("W/A.TXT"), kMade + 100);
    // B: the copy is edited and dated later.
    WriteHostFile(copy("B.TXT"), "stick edit");
    kwtest::SetHostMtime(copy("B.TXT"), kMade + 100);
    WriteHostFile(copy("C.TXT"), "other C.TXT");  // same size, date and time, other bytes
    kwtest::SetHostMtime(copy("C.TXT"), kMade);
    // No record, so nothing tells which side changed.
    ASSERT_FALSE(kwtest::HostExists(drives.HostPath('A', std::string("BC/") + kRecord)));

    const kwtest::BriefcaseOptions both{
        .drives = {"C=" + drives.Host('C'), "A=" + drives.Host('A')}};
    const auto run = [&] { return kwtest::RunBriefcase("sync 'A:\\BC'", both); };
    const kwtest::CommandOutcome first = run();
    EXPECT_EQ(first.exitCode, 1) << first.output;
    // Counts occurrences of "no sync record": the note must appear once for the whole run, not
    // once per file.
    size_t notes = 0;
    for (size_t at = first.output.find("no sync record"); at != std::string::npos;
         at = first.output.find("no sync record", at + 1)) {
        ++notes;
    }
    EXPECT_EQ(notes, 1u) << "said once: " << first.output;
    // A, B and C all differ and are all conflicts, whichever side is newer; D is equal and is not.
    for (const char* name : {"A.TXT", "B.TXT", "C.TXT"}) {
        EXPECT_NE(first.output.find(std::string("conflict  C:\\W\\") + name), std::string::npos)
            << first.output;
    }
    // Nothing was written on either side.
    EXPECT_EQ(ReadHostFile(copy("A.TXT")), "first A.TXT");
    EXPECT_EQ(ReadHostFile(office("W/A.TXT")), "office edit");
    EXPECT_EQ(ReadHostFile(office("W/B.TXT")), "first B.TXT");
    EXPECT_EQ(ReadHostFile(copy("B.TXT")), "stick edit");
    EXPECT_EQ(ReadHostFile(office("W/C.TXT")), "first C.TXT");
    EXPECT_EQ(ReadHostFile(copy("C.TXT")), "other C.TXT");

    // The record started with that sync, with the equal pair in it; a person
    // settles the rest, and the next sync finds nothing to do.
    const kwtest::CommandOutcome second = run();
    EXPECT_EQ(second.output.find("no sync record"), std::string::npos) << second.output;
    EXPECT_EQ(second.exitCode, 1) << second.output;
    // --prefer office settles each conflict by copying the office side.
    const kwtest::CommandOutcome settled =
        kwtest::RunBriefcase("sync --prefer office 'A:\\BC'",
                             {.drives = both.drives, .errors = kwtest::StandardError::kApart});
    EXPECT_EQ(settled.exitCode, 0) << settled.output;
    // B's copy is back to the office bytes.
    EXPECT_EQ(ReadHostFile(copy("B.TXT")), "first B.TXT");
    // Every pair is now recorded equal: exit 0, no refresh, no return.
    const kwtest::CommandOutcome third = run();
    EXPECT_EQ(third.exitCode, 0) << third.output;
    EXPECT_NE(third.output.find("0 refreshed, 0 returned"), std::string::npos) << third.output;
}

// Edits that keep their date and size (a FAT driver that keeps the old date
// on a write, a tool that sets the date back): plain sync cannot see them,
// --checksum reads both sides and carries them as any edit, with the same
// dry run; both sides edited so is a conflict, and status --checksum says so.
class ChecksumOnMedium : public ::testing::TestWithParam<bool> {};

TEST_P(ChecksumOnMedium, EditsThatKeepDateAndSizeAreFoundByContents) {
    const bool onFat = GetParam();
    if (onFat) {
        if (const std::string why = kwtest::FatImage::Unavailable(); !why.empty())
            GTEST_SKIP() << why;
    }
    struct Case {
        const char* name;
        std::function<void(SyncFixture&)> edit;
        const char* expectedLine;
        int exitCode;
        std::function<void(const SyncFixture&)> check;
    };
    // "first A.TXT" as TakeOut left it on both sides, at kMade.
    const std::vector<Case> cases = {
        {"the copy edited: returned",
         [](SyncFixture& f) { f.WriteCopy("W/S/A.TXT", "FIRST A.TXT", kMade); },
         "return    C:\\W\\S\\A.TXT", 0,
         [](const SyncFixture& f) {
             EXPECT_EQ(ReadHostFile(f.Office("W/S/A.TXT")), "FIRST A.TXT");
             EXPECT_EQ(ReadHostFile(f.Copy("W/S/A.TXT")), "FIRST A.TXT");
         }},
        {"the office file edited: refreshed",
         [](SyncFixture& f) { f.WriteOffice("W/S/A.TXT", "first A.txt", kMade); },
         "refresh   C:\\W\\S\\A.TXT", 0,
         [](const SyncFixture& f) { EXPECT_EQ(ReadHostFile(f.Copy("W/S/A.TXT")), "first A.txt"); }},
        {"both edited: a conflict, nothing written",
         [](SyncFixture& f) {
             // Both sides edited by a change of letter case only: same 11-byte size and kMade date
             // on both, different bytes.
             f.WriteCopy("W/S/A.TXT", "FIRST A.TXT", kMade);
             f.WriteOffice("W/S/A.TXT", "first A.txt", kMade);
         },
         "conflict  C:\\W\\S\\A.TXT", 1,
         [](const SyncFixture& f) {
             EXPECT_EQ(ReadHostFile(f.Office("W/S/A.TXT")), "first A.txt");
             EXPECT_EQ(ReadHostFile(f.Copy("W/S/A.TXT")), "FIRST A.TXT");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SyncFixture f(onFat);
        TakeOut(f);
        c.edit(f);
        const auto filesBefore = f.Files();
        const std::string recordBefore = f.RecordRows();

        // By date and size nothing changed.
        const kwtest::CommandOutcome plain = f.Run("sync 'A:\\BC'");
        EXPECT_EQ(plain.exitCode, 0) << plain.output;
        EXPECT_TRUE(ActionLines(plain.output).empty()) << plain.output;
        EXPECT_EQ(f.Files(), filesBefore);

        // status --checksum reads both sides, exits 1 for the change and names A.TXT.
        const kwtest::CommandOutcome status = f.Run("status --checksum 'A:\\BC'");
        EXPECT_EQ(status.exitCode, 1) << status.output;
        EXPECT_NE(status.output.find("A.TXT"), std::string::npos) << status.output;
        const kwtest::CommandOutcome plainStatus = f.Run("status 'A:\\BC'");
        // Only the case edited on both sides is expected to be reported as a conflict.
        const bool conflict = c.exitCode != 0;
        EXPECT_EQ(status.output.find("conflict  C:\\W\\S\\A.TXT") != std::string::npos, conflict)
            << status.output;
        // Plain status goes by dates and sizes and reports no conflict.
        EXPECT_EQ(plainStatus.output.find("conflict"), std::string::npos) << plainStatus.output;

        // The checksum dry run must change nothing, as in the other tests.
        const kwtest::CommandOutcome dry = f.Run("sync --checksum --dry-run 'A:\\BC'");
        EXPECT_EQ(dry.exitCode, c.exitCode) << dry.output;
        EXPECT_EQ(f.Files(), filesBefore) << "the dry run changed a file";
        EXPECT_EQ(f.RecordRows(), recordBefore) << "the dry run changed the record";

        const kwtest::CommandOutcome real = f.Run("sync --checksum 'A:\\BC'");
        EXPECT_EQ(real.exitCode, c.exitCode) << real.output;
        const std::vector<std::string> lines = ActionLines(real.output);
        EXPECT_EQ(lines, ActionLines(dry.output)) << "the dry run did not say what sync does";
        ASSERT_EQ(lines.size(), 1u) << real.output;
        EXPECT_TRUE(lines[0].starts_with(c.expectedLine)) << lines[0];
        c.check(f);
        // A conflict leaves every file as it was.
        if (conflict) {
            EXPECT_EQ(f.Files(), filesBefore);
        }

        // A conflict still exits 1; the other cases must now be settled.
        const kwtest::CommandOutcome again = f.Run("sync --checksum 'A:\\BC'");
        EXPECT_EQ(again.exitCode, c.exitCode) << again.output;
        EXPECT_NE(again.output.find(" 0 refreshed, 0 returned"), std::string::npos) << again.output;
        // A FAT stick must pass fsck after each case.
        EXPECT_EQ(f.UnmountAndCheck(), "");
    }
}

// Runs the checksum test on both media, named Folder and Fat.
INSTANTIATE_TEST_SUITE_P(Media, ChecksumOnMedium, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& param) {
                             return param.param ? std::string("Fat") : std::string("Folder");
                         });

}  // namespace
