// What the briefcase program says when things are not as they should be: exit
// codes, the reasons named on standard error, add-tree's summary and the
// extra lists of status, all through the real program on real folders.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "support/host_files.h"
#include "support/run_command.h"

namespace {

namespace fs = std::filesystem;
using Outcome = kwtest::CommandOutcome;

// The default modification time for every file written here. Tests add 60 seconds to make one side
// newer, or subtract 86400 to date a folder a day earlier.
constexpr std::time_t kMay2024 = 1715940000;

// Each test gets a fresh temporary base holding empty drive folders C and A. Commands run the
// briefcase program with both drives mapped there.
class CommandReports : public testing::Test {
  protected:
    void SetUp() override {
        base_ = kwtest::MakeHostTempDir("kwreports");
        kwtest::MakeHostDirs(base_ + "/C");
        kwtest::MakeHostDirs(base_ + "/A");
    }
    void TearDown() override {
        // Set only when AFullBriefcaseDriveIsNamed mounted a tmpfs on A. Unmounting first lets the
        // tree removal reach the folder underneath.
        if (mounted_) ::umount(Host("A").c_str());
        kwtest::RemoveHostTree(base_);
    }

    // briefcase with drives C and A; standard error only when asked for, or
    // alone (errorsOnly).
    Outcome Run(const std::string& args, bool withErrors = false, bool errorsOnly = false) const {
        kwtest::BriefcaseOptions options{.drives = {"C=" + base_ + "/C", "A=" + base_ + "/A"}};
        // Unless withErrors is set, standard error is kept apart, so output holds standard output
        // alone.
        if (!withErrors) options.errors = kwtest::StandardError::kApart;
        Outcome outcome = kwtest::RunBriefcase(args, options);
        // errorsOnly puts the separated standard error into output, so Contains checks it alone.
        // Callers set it with withErrors false.
        if (errorsOnly) outcome.output = outcome.errors;
        return outcome;
    }
    void Write(const std::string& relative, const std::string& bytes,
               std::time_t when = kMay2024) const {
        kwtest::WriteHostFile(Host(relative), bytes);
        kwtest::SetHostMtime(Host(relative), when);
    }
    std::string Host(const std::string& relative) const { return base_ + "/" + relative; }

    std::string base_;
    bool mounted_ = false;
};

// Every command on an unusable root or office folder must exit 2, name the cause, and print no "0
// files" summary. Afterwards A/FILE is unchanged and A/NONE does not exist, so no command created
// a missing root.
TEST_F(CommandReports, RootsAndFoldersThatCannotBeUsedExitTwoAndSayWhy) {
    Write("A/FILE", "not a folder");
    Write("C/W/ONE.TXT", "one");
    // A/BC exists, so the add-tree cases on it fail over the office folder and not over the root.
    kwtest::MakeHostDirs(Host("A/BC"));
    struct Case {
        const char* args;
        const char* message;
    } cases[] = {
        {"status 'A:\\NONE'", "the briefcase root A:\\NONE"},
        {"status --json 'A:\\NONE'", "No such file or directory"},
        {"count 'A:\\NONE'", "No such file or directory"},
        {"cleanup 'A:\\NONE'", "No such file or directory"},
        {"count 'A:\\FILE'", "Not a directory"},
        {"status 'A:\\FILE'", "Not a directory"},
        {"add-tree 'A:\\BC' 'C:\\NOPE'", "the office folder C:\\NOPE"},
        {"add-tree 'A:\\BC' 'C:\\W\\ONE.TXT'", "Not a directory"},
        {"add-tree 'A:\\FILE' 'C:\\W'", "the briefcase root A:\\FILE"},
    };
    for (const Case& c : cases) {
        const Outcome outcome = Run(c.args, true);
        EXPECT_EQ(outcome.exitCode, 2) << c.args << "\n" << outcome.output;
        EXPECT_TRUE(Contains(outcome, c.message)) << c.args << "\n" << outcome.output;
        EXPECT_FALSE(Contains(outcome, "0 files")) << c.args;
    }
    EXPECT_EQ(kwtest::ReadHostFile(Host("A/FILE")), "not a folder");
    EXPECT_FALSE(kwtest::HostExists(Host("A/NONE")));
}

// Status exits 0 when in sync and 1 once the office file is edited after add-tree; --json exits
// the same way.
TEST_F(CommandReports, StatusExitsLikeDiff) {
    Write("C/W/ONE.TXT", "one");
    ASSERT_EQ(Run("add-tree 'A:\\BC' 'C:\\W'").exitCode, 0);
    const Outcome inSync = Run("status 'A:\\BC'");
    EXPECT_EQ(inSync.exitCode, 0) << inSync.output;
    Write("C/W/ONE.TXT", "one, edited", kMay2024 + 60);
    EXPECT_EQ(Run("status 'A:\\BC'").exitCode, 1);
    EXPECT_EQ(Run("status --json 'A:\\BC'").exitCode, 1);
    EXPECT_TRUE(Contains(Run("status --help"), "0 in sync, 1 differences found, 2 trouble"));
}

// The first run copies all four files, SUB/DEEP.TXT included: 3+4+3+4 = 14 bytes. In the second
// run only NEW.TXT is added (3 bytes); SAME and SUB/DEEP are identical, OLD is office newer and
// TOP is briefcase newer.
TEST_F(CommandReports, AddTreeTakesTheFolderItselfAndSortsItsSummary) {
    Write("C/W/TOP.TXT", "top");
    Write("C/W/SAME.TXT", "same");
    Write("C/W/OLD.TXT", "old");
    Write("C/W/SUB/DEEP.TXT", "deep");
    Outcome added = Run("add-tree 'A:\\BC' 'C:\\W'");
    EXPECT_EQ(added.exitCode, 0) << added.output;
    EXPECT_TRUE(Contains(added, "added 4 files (14 bytes);")) << added.output;
    EXPECT_EQ(kwtest::ReadHostFile(Host("A/BC/C/W/TOP.TXT")), "top");

    Write("C/W/OLD.TXT", "old, edited", kMay2024 + 60);       // office newer
    Write("A/BC/C/W/TOP.TXT", "top, edited", kMay2024 + 60);  // briefcase newer
    Write("C/W/NEW.TXT", "new");
    added = Run("add-tree -v 'A:\\BC' 'C:\\W'");
    EXPECT_EQ(added.exitCode, 0) << added.output;
    EXPECT_TRUE(Contains(added,
                         "added 1 files (3 bytes); 1 office newer, not refreshed (use sync "
                         "or --refresh); 2 identical; 1 briefcase newer or different, "
                         "kept; 0 failed"))
        << added.output;
    // -v prints one line per file with the verdict padded to a column. Only the presence of each
    // line is checked, not their order.
    for (const char* line : {"added            C:\\W\\NEW.TXT", "identical        C:\\W\\SAME.TXT",
                             "office newer     C:\\W\\OLD.TXT", "briefcase newer  C:\\W\\TOP.TXT",
                             "identical        C:\\W\\SUB\\DEEP.TXT"}) {
        EXPECT_TRUE(Contains(added, line)) << line << "\n" << added.output;
    }
    // Without --refresh, the office-newer file keeps its old copy.
    EXPECT_EQ(kwtest::ReadHostFile(Host("A/BC/C/W/OLD.TXT")), "old");

    // --refresh copies the office-newer OLD.TXT, but the copy of TOP.TXT, newer in the briefcase,
    // is still kept.
    added = Run("add-tree --refresh 'A:\\BC' 'C:\\W'");
    EXPECT_EQ(added.exitCode, 0) << added.output;
    EXPECT_TRUE(Contains(added, "1 refreshed (office newer)")) << added.output;
    EXPECT_EQ(kwtest::ReadHostFile(Host("A/BC/C/W/OLD.TXT")), "old, edited");
    EXPECT_EQ(kwtest::ReadHostFile(Host("A/BC/C/W/TOP.TXT")), "top, edited") << "kept";
}

// Two office files whose names differ only in case never share one copy:
// each has its own, or the second is a failure that names the collision.
TEST_F(CommandReports, NamesThatDifferOnlyInCaseAreNeverMixedUp) {
    Write("C/W/xt_CONNMARK.h", "upper");
    Write("C/W/xt_connmark.h", "lower");
    // Which outcome occurs depends on whether the briefcase folder's file system tells the two
    // names apart. Either both copies exist, or the second file fails and names the collision.
    const Outcome added = Run("add-tree 'A:\\BC' 'C:\\W'", true);
    const bool both = kwtest::HostExists(Host("A/BC/C/W/xt_connmark.h")) &&
                      kwtest::HostExists(Host("A/BC/C/W/xt_CONNMARK.h"));
    if (both) {
        EXPECT_EQ(added.exitCode, 0) << added.output;
        EXPECT_EQ(kwtest::ReadHostFile(Host("A/BC/C/W/xt_connmark.h")), "lower");
    } else {
        EXPECT_EQ(added.exitCode, 1) << added.output;
        EXPECT_TRUE(Contains(added, "C:\\W\\xt_connmark.h: not added:")) << added.output;
        EXPECT_TRUE(Contains(added, "a case collision with xt_CONNMARK.h")) << added.output;
        EXPECT_TRUE(Contains(added, "; 1 failed")) << added.output;
    }
    EXPECT_EQ(kwtest::ReadHostFile(Host("A/BC/C/W/xt_CONNMARK.h")), "upper");

    // --refresh never puts one file's contents into the other's copy.
    Write("C/W/xt_connmark.h", "lower, edited", kMay2024 + 60);
    // The lower-case office file is now newer, yet refreshing must not write its bytes into the
    // upper-case name's copy.
    Run("add-tree --refresh 'A:\\BC' 'C:\\W'");
    EXPECT_EQ(kwtest::ReadHostFile(Host("A/BC/C/W/xt_CONNMARK.h")), "upper");
}

// A subtree whose paths would pass 255 characters cannot be added; it is a
// failure with its reason, not a silent skip.
TEST_F(CommandReports, AddTreeCountsASubtreeItCannotEnterAsAFailure) {
    Write("C/W/OK.TXT", "ok");
    // Each pass appends "/" plus 40 characters, 41 in all. From 3 characters, seven passes reach
    // 290, past 255 before the drive or root is even added.
    std::string deep = "C/W";
    while (deep.size() < 250) deep += "/" + std::string(40, 'd');
    Write(deep + "/LOST.TXT", "lost");
    const Outcome added = Run("add-tree 'A:\\BC' 'C:\\W'", true);
    EXPECT_EQ(added.exitCode, 1) << added.output;
    EXPECT_TRUE(Contains(added, "path longer than 255 characters")) << added.output;
    EXPECT_TRUE(Contains(added, "nor anything below it")) << added.output;
    // Only OK.TXT, 2 bytes, is added. The deep subtree counts as one failure.
    EXPECT_TRUE(Contains(added, "added 1 files (2 bytes);")) << added.output;
    EXPECT_TRUE(Contains(added, "; 1 failed")) << added.output;
}

TEST_F(CommandReports, AddTreeNamesEachFailureWithTheSystemsReason) {
    Write("C/W/A/GOOD.TXT", "good");
    Write("C/W/B/BAD.TXT", "bad");
    // A file stands where the copy's folder B must be made, so the copy fails with the system's
    // "Not a directory". GOOD.TXT in A is copied and never mentioned.
    Write("A/BC/C/W/B", "in the way");  // the copy's folder is a file
    const Outcome errors = Run("add-tree 'A:\\BC' 'C:\\W'", false, true);
    EXPECT_EQ(errors.exitCode, 1);
    EXPECT_TRUE(Contains(errors,
                         "C:\\W\\B\\BAD.TXT: not added: Copy failed (status 10): Not a "
                         "directory"))
        << errors.output;
    EXPECT_FALSE(Contains(errors, "GOOD.TXT")) << "only failures go to standard error";
}

// The report's entry for one office directory.
const nlohmann::json& DirectoryIn(const nlohmann::json& report, const std::string& office) {
    // Searches report["directories"] for the entry whose office_directory is office. When none
    // matches it returns a null value, which is why callers check is_object.
    for (const nlohmann::json& directory : report["directories"]) {
        if (directory["office_directory"] == office) return directory;
    }
    // Static, so the reference returned for no match stays valid after the function returns.
    static const nlohmann::json none;
    return none;
}

// DROP.TXT is deleted in the office and so is gone. LATER and NEWER are folders new since the
// copies. .hidden in the office and .notes in the briefcase are the two hidden entries.
TEST_F(CommandReports, StatusListsGoneCopiesNewFoldersAndHiddenEntries) {
    Write("C/W/KEEP.TXT", "keep");
    Write("C/W/DROP.TXT", "drop");
    Write("C/W/.hidden", "dot");
    Write("C/T/X/DEEP.TXT", "deep");
    ASSERT_EQ(Run("add-tree 'A:\\BC' 'C:\\W'").exitCode, 0);
    ASSERT_EQ(Run("add-tree 'A:\\BC' 'C:\\T'").exitCode, 0);
    fs::remove(Host("C/W/DROP.TXT"));
    // New since the copies were made, in a folder with copies and in the
    // folder given to add-tree, which holds none itself; dated long before
    // the copies, which says nothing.
    for (const char* later : {"C/W/LATER", "C/T/NEWER"}) {
        Write(std::string(later) + "/IN.TXT", "in");
        // Writing IN.TXT changes its folder's time, so the folder is stamped afterwards. The
        // earlier date means only the folder's existence can reveal it.
        kwtest::SetHostMtime(Host(later), kMay2024 - 86400);
    }
    Write("A/BC/C/W/.notes", "mine");

    const Outcome text = Run("status 'A:\\BC'");
    EXPECT_EQ(text.exitCode, 1) << text.output;
    EXPECT_TRUE(Contains(text,
                         "gone     DROP.TXT  (the office file was deleted; the copy is unchanged; "
                         "briefcase 2024-05-17"))
        << text.output;
    // LATER lies in C:\W, which holds copies. NEWER lies in C:\T, whose only content in the
    // briefcase is folder X.
    EXPECT_TRUE(Contains(text, "\n  new dir  LATER  (office folder without a copy)\n"))
        << text.output;
    EXPECT_TRUE(Contains(text, "C:\\T\n  new dir  NEWER  (office folder without a copy)\n"))
        << text.output;
    EXPECT_TRUE(Contains(text, "2 hidden entries left out (--all lists them)")) << text.output;
    EXPECT_FALSE(Contains(text, ".notes")) << text.output;

    const Outcome all = Run("status --all 'A:\\BC'");
    EXPECT_TRUE(Contains(all, "hidden   .notes  (briefcase, left out)")) << all.output;
    EXPECT_TRUE(Contains(all, "hidden   .hidden  (office, left out)")) << all.output;

    // The JSON counts match the text report. The C:\W entry lists DROP.TXT with the 4-byte size of
    // its briefcase copy, and LATER as its only new directory.
    const nlohmann::json report = nlohmann::json::parse(Run("status --json 'A:\\BC'").output);
    EXPECT_EQ(report["summary"]["gone"], 1);
    EXPECT_EQ(report["summary"]["new_directories"], 2);
    EXPECT_EQ(report["summary"]["hidden"], 2);
    EXPECT_EQ(report["summary"]["in_sync"], false);
    const nlohmann::json& w = DirectoryIn(report, "C:\\W");
    ASSERT_TRUE(w.is_object()) << report.dump(2);
    EXPECT_EQ(w["gone"][0]["name"], "DROP.TXT");
    EXPECT_EQ(w["gone"][0]["briefcase"]["size"], 4);
    EXPECT_EQ(w["new_directories"], nlohmann::json::parse(R"([{"name": "LATER"}])"));
}

// Status lists what sync would find, each in its list, by listing both sides
// and reading the record: from a tree taken out with add-tree (ONE.TXT and
// TWO.TXT in W, RET.TXT in W\R), one change at a time.
TEST_F(CommandReports, StatusListsWhatSyncWouldFind) {
    // One change to a freshly added tree: the text lines status must print, the line sync -n must
    // plan, and where the single difference must appear in the JSON.
    struct Case {
        const char* name;
        std::function<void()> change;
        std::vector<std::string> lines;  // in status's text, in this order
        std::string syncLine;            // in sync -n's
        const char* office;              // the office directory in the JSON report
        const char* list;                // its list holding the one entry (or "conflicts")
        std::string entry;               // that entry's name (or office path)
    };
    // The day part of the stamps printed for files written at kMay2024; only this prefix is
    // matched.
    const std::string stamp = "2024-05-17 ";
    const Case cases[] = {
        {"a new office folder after a sync wrote into the stick folder",
         [&] {
             Write("C/W/NEWF/X.TXT", "x");
             // NEWF is dated older than any copy, so its age cannot reveal it. The following sync
             // refreshes ONE.TXT and so writes into the stick's W folder; NEWF must still be
             // listed after that.
             kwtest::SetHostMtime(Host("C/W/NEWF"), kMay2024);  // older than any copy
             Write("C/W/ONE.TXT", "one, edited", kMay2024 + 60);
             const Outcome synced = Run("sync 'A:\\BC'");
             ASSERT_TRUE(Contains(synced, "refresh   C:\\W\\ONE.TXT")) << synced.output;
         },
         {"C:\\W\n  new dir  NEWF  (office folder without a copy)\n"},
         "new folder C:\\W\\NEWF",
         "C:\\W",
         "new_directories",
         "NEWF"},
        {"a new office file in a folder whose copies were all returned",
         [&] {
             // RET.TXT is edited on the stick and returned, which deletes its copy, so R on the
             // stick holds no copies. NEW.TXT, made later in the office R, must still be listed as
             // missing.
             Write("A/BC/C/W/R/RET.TXT", "ret, edited", kMay2024 + 60);
             const Outcome back = Run("return 'A:\\BC' 'A:\\BC\\C\\W\\R\\RET.TXT'");
             ASSERT_EQ(back.exitCode, 0) << back.output;
             ASSERT_FALSE(kwtest::HostExists(Host("A/BC/C/W/R/RET.TXT")));
             // Removing the office RET.TXT leaves NEW.TXT as the only difference.
             kwtest::RemoveHostTree(Host("C/W/R/RET.TXT"));
             Write("C/W/R/NEW.TXT", "new");
         },
         {"C:\\W\\R\n  missing  NEW.TXT  (office " + stamp},
         "new       C:\\W\\R\\NEW.TXT",
         "C:\\W\\R",
         "missing",
         "NEW.TXT"},
        {"a file made on the stick",
         [&] { Write("A/BC/C/W/MINE.TXT", "mine"); },
         {"  created  MINE.TXT  (made in the briefcase: sync creates it in the office; briefcase " +
              stamp,
          "1 made in the briefcase, 0 deleted from the briefcase\n"},
         "create    C:\\W\\MINE.TXT",
         "C:\\W",
         "created",
         "MINE.TXT"},
        {"a copy deleted",
         [&] { fs::remove(Host("A/BC/C/W/TWO.TXT")); },
         {"  deleted  TWO.TXT  (the copy was deleted; the office file is unchanged; office " +
              stamp,
          "0 made in the briefcase, 1 deleted from the briefcase\n"},
         "C:\\W\\TWO.TXT  (the copy was deleted; the office file is unchanged",
         "C:\\W",
         "deleted",
         "TWO.TXT"},
        {"an office file deleted",
         [&] { fs::remove(Host("C/W/TWO.TXT")); },
         {"  gone     TWO.TXT  (the office file was deleted; the copy is unchanged; briefcase " +
              stamp,
          "0 changed, 0 missing from the briefcase, 1 gone from the office"},
         "C:\\W\\TWO.TXT  (the office file was deleted; the copy is unchanged",
         "C:\\W",
         "gone",
         "TWO.TXT"},
        {"an edit on the stick against an office deletion",
         [&] {
             // The office file is deleted while its copy is edited. A conflict has no directory
             // entry in the JSON, so office is empty and the entry is the office path.
             fs::remove(Host("C/W/TWO.TXT"));
             Write("A/BC/C/W/TWO.TXT", "two, edited", kMay2024 + 60);
         },
         {"  conflict  C:\\W\\TWO.TXT  (the office file was deleted and the copy was edited since "
          "the last sync: briefcase 2024-05-17",
          "1 conflict\n"},
         "conflict  C:\\W\\TWO.TXT",
         "",
         "conflicts",
         "C:\\W\\TWO.TXT"},
        {"an office edit against a deletion on the stick",
         [&] {
             // The reverse: the copy is deleted and the office file is edited. This is also a
             // top-level conflict.
             fs::remove(Host("A/BC/C/W/TWO.TXT"));
             Write("C/W/TWO.TXT", "two, edited", kMay2024 + 60);
         },
         {"  conflict  C:\\W\\TWO.TXT  (the copy was deleted and the office file was edited since "
          "the last sync: office 2024-05-17"},
         "conflict  C:\\W\\TWO.TXT",
         "",
         "conflicts",
         "C:\\W\\TWO.TXT"},
        {"a folder of the tree whose copies all failed",
         [&] {
             // A FIFO is no file to copy: add-tree made no folder for it.
             kwtest::MakeHostDirs(Host("C/W/F"));
             // F's only entry is a FIFO, so add-tree exits 1 and makes no briefcase folder F. F
             // then counts as a new directory.
             ASSERT_EQ(::mkfifo(Host("C/W/F/PIPE").c_str(), 0644), 0);
             ASSERT_EQ(Run("add-tree 'A:\\BC' 'C:\\W'").exitCode, 1);
             ASSERT_FALSE(kwtest::HostExists(Host("A/BC/C/W/F")));
         },
         {"C:\\W\n  new dir  F  (office folder without a copy)\n"},
         "new folder C:\\W\\F",
         "C:\\W",
         "new_directories",
         "F"},
    };
    // Each case rebuilds both drives: W with ONE.TXT, TWO.TXT and R/RET.TXT, plus an empty F. The
    // first status returning 0 shows the empty F needs no copy. F is then removed, so only the
    // FIFO case brings it back.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kwtest::RemoveHostTree(Host("C"));
        kwtest::RemoveHostTree(Host("A"));
        Write("C/W/ONE.TXT", "one");
        Write("C/W/TWO.TXT", "two");
        Write("C/W/R/RET.TXT", "ret");
        kwtest::MakeHostDirs(Host("C/W/F"));
        kwtest::MakeHostDirs(Host("A"));
        ASSERT_EQ(Run("add-tree 'A:\\BC' 'C:\\W'").exitCode, 0);
        ASSERT_EQ(Run("status 'A:\\BC'").exitCode, 0) << "an empty folder is nothing to carry";
        kwtest::RemoveHostTree(Host("C/W/F"));
        c.change();
        // A fatal assertion inside a change lambda returns only from the lambda. HasFatalFailure
        // stops the test here instead of checking a setup that failed.
        if (HasFatalFailure()) return;

        const Outcome text = Run("status 'A:\\BC'", true);
        EXPECT_EQ(text.exitCode, 1) << text.output;
        // The search for each line starts after the previous match, so the lines must appear in
        // the listed order.
        size_t at = 0;
        for (const std::string& line : c.lines) {
            const size_t found = text.output.find(line, at);
            EXPECT_NE(found, std::string::npos) << line << "\n" << text.output;
            if (found != std::string::npos) at = found + line.size();
        }
        const Outcome planned = Run("sync -n 'A:\\BC'");
        EXPECT_TRUE(Contains(planned, c.syncLine)) << c.syncLine << "\n" << planned.output;

        const Outcome json = Run("status --json 'A:\\BC'");
        EXPECT_EQ(json.exitCode, 1);
        const nlohmann::json report = nlohmann::json::parse(json.output);
        const std::string list = c.list;
        // One difference: the one entry, in its one list.
        size_t differences = 0;
        // The seven difference counts must add up to exactly 1, and that one must sit in the
        // case's list.
        for (const char* key :
             {"changed", "missing", "gone", "created", "deleted", "new_directories", "conflicts"}) {
            differences += report["summary"][key].get<size_t>();
        }
        EXPECT_EQ(differences, 1u) << json.output;
        EXPECT_EQ(report["summary"][list], 1) << json.output;
        if (list == "conflicts") {
            EXPECT_EQ(report["conflicts"][0]["office_path"], c.entry) << json.output;
            // In a conflict exactly one side is null: the side that was deleted.
            EXPECT_TRUE(report["conflicts"][0]["office"].is_null() !=
                        report["conflicts"][0]["briefcase"].is_null())
                << "one side deleted:\n"
                << json.output;
        } else {
            const nlohmann::json& directory = DirectoryIn(report, c.office);
            ASSERT_TRUE(directory.is_object()) << json.output;
            EXPECT_EQ(directory[list][0]["name"], c.entry) << json.output;
        }
    }
}

// What status could not look at leaves its report partial (exit 2, said on
// standard error); a briefcase without a sync record is only one without rows.
TEST_F(CommandReports, StatusSaysWhatItCouldNotLookAt) {
    Write("C/W/ONE.TXT", "one");
    ASSERT_EQ(Run("add-tree 'A:\\BC' 'C:\\W'").exitCode, 0);
    // Without the sync record the sides are still identical, so status reports nothing and exits
    // 0.
    fs::remove(Host("A/BC/.briefcase-sync.db"));
    const Outcome unrecorded = Run("status 'A:\\BC'", true);
    EXPECT_EQ(unrecorded.exitCode, 0) << "identical sides need no row:\n" << unrecorded.output;

    // A file under folder D has no mapped drive behind it, so status cannot read that office side
    // and exits 2.
    Write("A/BC/D/X/X.TXT", "from a drive not mapped now");
    const Outcome noDrive = Run("status 'A:\\BC'", true);
    EXPECT_EQ(noDrive.exitCode, 2) << noDrive.output;
    EXPECT_TRUE(Contains(noDrive, "briefcase: status: D:\\: the office drive cannot be read"))
        << noDrive.output;
    // D is removed so the damaged-record stage below runs without it.
    kwtest::RemoveHostTree(Host("A/BC/D"));

    // Bytes that are not a database replace the record. The office edit then gives status a
    // difference it can still find without the record.
    Write("A/BC/.briefcase-sync.db", "not a database at all, and long enough to tell");
    Write("C/W/ONE.TXT", "one, edited", kMay2024 + 60);
    const Outcome damaged = Run("status 'A:\\BC'", true);
    EXPECT_EQ(damaged.exitCode, 2) << damaged.output;
    EXPECT_TRUE(Contains(damaged, "what only the record tells is not listed")) << damaged.output;
    EXPECT_TRUE(Contains(damaged, "changed  ONE.TXT")) << "the rest is still reported\n"
                                                       << damaged.output;
}

// A tree taken out whose every copy failed has no briefcase folder, only the
// record's word that it is held: a file new there later is for sync to find.
TEST_F(CommandReports, StatusListsNewFilesOfATreeWhoseCopiesAllFailed) {
    // W is added normally so a record exists. P holds only a FIFO, so its add-tree fails and
    // leaves no A/BC/C/P. NEW.TXT, written in P later, must be listed as missing, and sync -n must
    // plan it.
    Write("C/W/ONE.TXT", "one");
    ASSERT_EQ(Run("add-tree 'A:\\BC' 'C:\\W'").exitCode, 0);
    kwtest::MakeHostDirs(Host("C/P"));
    ASSERT_EQ(::mkfifo(Host("C/P/PIPE").c_str(), 0644), 0);
    ASSERT_EQ(Run("add-tree 'A:\\BC' 'C:\\P'").exitCode, 1);
    ASSERT_FALSE(kwtest::HostExists(Host("A/BC/C/P")));
    Write("C/P/NEW.TXT", "new");

    const Outcome text = Run("status 'A:\\BC'");
    EXPECT_EQ(text.exitCode, 1) << text.output;
    EXPECT_TRUE(Contains(text, "C:\\P\n  missing  NEW.TXT  (office ")) << text.output;
    EXPECT_TRUE(Contains(Run("sync -n 'A:\\BC'"), "C:\\P\\NEW.TXT"));
}

TEST_F(CommandReports, StatusJsonKeepsANameThatIsNotUtf8) {
    // JSON replaces the invalid byte in name with U+FFFD, while name_hex carries the name's raw
    // bytes.
    const std::string name = "caf\xe9.txt";  // Latin-1, not UTF-8
    Write("C/W/" + name, "menu");
    Write("C/W/ok.txt", "ok");
    ASSERT_EQ(Run("add-tree 'A:\\BC' 'C:\\W'").exitCode, 0);
    Write("C/W/" + name, "new menu", kMay2024 + 60);
    // A second file whose name is not valid UTF-8 and which has no copy, so it appears under
    // missing with its own name_hex.
    Write("C/W/" + std::string("na\xefve.txt"), "missing");

    const Outcome json = Run("status --json 'A:\\BC'", true);
    ASSERT_EQ(json.exitCode, 1) << json.output;
    const nlohmann::json report = nlohmann::json::parse(json.output);
    // C:\W is the only directory, so it is element 0.
    const nlohmann::json& changed = report["directories"][0]["changed"][0];
    EXPECT_EQ(changed["name"], "caf\xef\xbf\xbd.txt");  // U+FFFD for the bad byte
    EXPECT_EQ(changed["name_hex"], "636166e92e747874");
    EXPECT_EQ(report["directories"][0]["missing"][0]["name_hex"], "6e61ef76652e747874");
    // The directory name is plain ASCII, so no hex twin is written for it.
    EXPECT_FALSE(report["directories"][0].contains("office_directory_hex"));
}

// The office file is removed after the add. The unforced return exits 1, names status 17 and
// export code 7, and adds a hint about --force; the copy stays.
TEST_F(CommandReports, ReturnOfACopyWhoseOfficeFileIsGoneSaysForceCreatesIt) {
    Write("C/W/ONE.TXT", "one");
    ASSERT_EQ(Run("add 'A:\\BC' 'C:\\W\\ONE.TXT'").exitCode, 0);
    fs::remove(Host("C/W/ONE.TXT"));
    const Outcome back = Run("return 'A:\\BC' 'A:\\BC\\C\\W\\ONE.TXT'", false, true);
    EXPECT_EQ(back.exitCode, 1);
    EXPECT_TRUE(Contains(back,
                         "Destination file is in use (status 17, KWRETURNFILE 7) (the office "
                         "file does not exist; --force creates it)"))
        << back.output;
    EXPECT_TRUE(kwtest::HostExists(Host("A/BC/C/W/ONE.TXT")));
}

// Each office path that is not a readable file gives status 1 with the system's reason, and the
// command exits 1.
TEST_F(CommandReports, AddFailuresNameTheirCause) {
    Write("C/W/ONE.TXT", "one");
    kwtest::MakeHostDirs(Host("C/W/FOLDER"));
    struct Case {
        const char* file;
        const char* reason;
    } cases[] = {
        {"'C:\\W\\NONE.TXT'", "Bad file name (status 1, KWADDFILE 1): No such file or directory"},
        {"'C:\\W\\FOLDER'", "Bad file name (status 1, KWADDFILE 1): Is a directory"},
        {"'C:\\W\\ONE.TXT\\X'", "Bad file name (status 1, KWADDFILE 1): Not a directory"},
    };
    for (const Case& c : cases) {
        const Outcome errors = Run(std::string("add 'A:\\BC' ") + c.file, false, true);
        EXPECT_EQ(errors.exitCode, 1) << c.file;
        EXPECT_TRUE(Contains(errors, c.reason)) << c.file << "\n" << errors.output;
    }
    // An office path whose briefcase path would pass 255 characters.
    std::string longName = "C/W/" + std::string(200, 'n') + ".txt";
    Write(longName, "long");
    const Outcome tooLong =
        Run("add 'A:\\" + std::string(60, 'B') + "' 'C:\\W\\" + std::string(200, 'n') + ".txt'",
            false, true);
    EXPECT_EQ(tooLong.exitCode, 1);
    EXPECT_TRUE(Contains(tooLong, "path longer than 255 characters")) << tooLong.output;
}

// Each failure is named by the cause the operation met, not by a look at the
// files afterwards.
TEST_F(CommandReports, TransferFailuresNameTheCauseTheyMet) {
    // The copy of ONE.TXT is newer and read-only, so the forced add that discards copy edits must
    // fail on it. The office RO.TXT is read-only with a newer copy, so the forced return fails.
    Write("C/W/ONE.TXT", "one");
    Write("A/BC/C/W/ONE.TXT", "copy", kMay2024 + 60);
    fs::permissions(Host("A/BC/C/W/ONE.TXT"), fs::perms(0444));
    Write("C/W/RO.TXT", "office, read-only");
    fs::permissions(Host("C/W/RO.TXT"), fs::perms(0444));
    Write("A/BC/C/W/RO.TXT", "newer copy", kMay2024 + 60);
    kwtest::MakeHostDirs(Host("elsewhere"));
    Write("C/L/OUT.TXT", "out");
    kwtest::MakeHostDirs(Host("A/BC/C"));
    // Briefcase folder C\L is a symlink to a folder outside drive A, so the add into it is
    // refused.
    fs::create_directory_symlink(Host("elsewhere"), Host("A/BC/C/L"));
    struct Case {
        const char* args;
        const char* line;
    } cases[] = {
        {"add --force --discard-copy-edits 'A:\\BC' 'C:\\W\\ONE.TXT'",
         "C:\\W\\ONE.TXT: Copy failed (status 10, KWADDFILETRUE 1): the file is read-only"},
        {"return --force 'A:\\BC' 'A:\\BC\\C\\W\\RO.TXT'",
         "Copy failed (status 10, KWRETURNFILETRUE 6): the file is read-only"},
        {"add 'A:\\BC' 'C:\\L\\OUT.TXT'",
         "C:\\L\\OUT.TXT: Copy failed (status 10, KWADDFILE 1): a symbolic link leading outside "
         "the drive"},
    };
    for (const Case& c : cases) {
        const Outcome outcome = Run(c.args, false, true);
        EXPECT_EQ(outcome.exitCode, 1) << c.args << "\n" << outcome.output;
        EXPECT_TRUE(Contains(outcome, c.line)) << c.args << "\n" << outcome.output;
    }
    // All three targets are unchanged afterwards, and nothing was written through the symlink.
    EXPECT_EQ(kwtest::ReadHostFile(Host("A/BC/C/W/ONE.TXT")), "copy");
    EXPECT_EQ(kwtest::ReadHostFile(Host("C/W/RO.TXT")), "office, read-only");
    EXPECT_FALSE(kwtest::HostExists(Host("elsewhere/OUT.TXT")));
}

// "c:" is drive C: the copy goes to the drive's one folder, BC\C, where
// status and the next add find it; no second folder BC\c holds a stray copy.
TEST_F(CommandReports, ALowerCaseDriveLetterIsTheSameDrive) {
    Write("C/W/a.txt", "first");
    // Lower-case c: writes into the folder C, and no folder c is made.
    const Outcome added = Run("add 'A:\\BC' 'c:\\W\\a.txt'", true);
    EXPECT_EQ(added.exitCode, 0) << added.output;
    EXPECT_EQ(kwtest::ReadHostFile(Host("A/BC/C/W/a.txt")), "first");
    EXPECT_FALSE(kwtest::HostExists(Host("A/BC/c")));
    EXPECT_EQ(Run("status 'A:\\BC'").exitCode, 0);

    Write("C/W/a.txt", "second", kMay2024 + 60);
    const Outcome edited = Run("status 'A:\\BC'");
    EXPECT_EQ(edited.exitCode, 1) << edited.output;
    EXPECT_TRUE(Contains(edited, "changed  a.txt  (office file is newer")) << edited.output;
    EXPECT_TRUE(Contains(Run("add 'A:\\BC' 'C:\\W\\a.txt'", true), "Office file is newer"));
    // The forced add spells the folder and file in other cases, yet it refreshes the existing copy
    // a.txt without making a second tree.
    EXPECT_EQ(Run("add --force 'A:\\BC' 'c:\\w\\A.TXT'", true).exitCode, 0);
    EXPECT_EQ(kwtest::ReadHostFile(Host("A/BC/C/W/a.txt")), "second");
    EXPECT_FALSE(kwtest::HostExists(Host("A/BC/c")));
    EXPECT_EQ(Run("status 'A:\\BC'").exitCode, 0);
}

// Permissions only bind an ordinary user: as root the commands run as
// nobody, from a copy of the program in the test's folder.
TEST_F(CommandReports, UnreadableFoldersAreNamedWithTheirReason) {
    Write("C/W/OPEN/B.TXT", "b");
    Write("C/W/LOCKED/A.TXT", "a");
    Write("A/BC/C/W/SHUT/Z.TXT", "z");
    fs::copy_file(BRIEFCASE_PATH, Host("briefcase"));
    // Every folder on the way gets 0755 so an unprivileged user can pass through it. The program
    // is copied into the base so that user can run it.
    for (const char* open : {"", "/C", "/C/W", "/C/W/OPEN", "/A"}) {
        fs::permissions(base_ + open, fs::perms(0755));
    }
    // 0300 allows writing into and entering the folder, but not listing it.
    fs::permissions(Host("C/W/LOCKED"), fs::perms(0300));  // no reading
    fs::permissions(Host("A/BC/C/W/SHUT"), fs::perms(0300));
    // Root passes permission checks, so when run as root the commands switch to an unprivileged
    // account. The copies' folders are then handed to that account so it can write them.
    const std::string runAs =
        ::geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
    if (!runAs.empty()) {
        ASSERT_EQ(::chown(Host("A/BC").c_str(), 65534, 65534), 0);
        ASSERT_EQ(::chown(Host("A/BC/C").c_str(), 65534, 65534), 0);
        ASSERT_EQ(::chown(Host("A/BC/C/W").c_str(), 65534, 65534), 0);
    }
    const auto run = [&](const std::string& args) {
        // env -u drops KWDLL_DRIVES so only the --drive options map drives; 2>&1 merges standard
        // error into the output.
        return kwtest::RunCommand(runAs + "env -u KWDLL_DRIVES '" + Host("briefcase") +
                                  "' --drive C=" + Host("C") + " --drive A=" + Host("A") + " " +
                                  args + " 2>&1");
    };
    // LOCKED and everything below it fail with the system's reason, while OPEN/B.TXT is still
    // copied.
    const Outcome added = run("add-tree 'A:\\BC' 'C:\\W'");
    EXPECT_EQ(added.exitCode, 1) << added.output;
    EXPECT_TRUE(Contains(added,
                         "C:\\W\\LOCKED: not added, nor anything below it: Permission "
                         "denied"))
        << added.output;
    EXPECT_TRUE(kwtest::HostExists(Host("A/BC/C/W/OPEN/B.TXT")));

    // count leaves out the unreadable SHUT and exits 1; status with the same gap exits 2.
    const Outcome counted = run("count 'A:\\BC'");
    EXPECT_EQ(counted.exitCode, 1) << counted.output;
    EXPECT_TRUE(Contains(counted, "A:\\BC\\C\\W\\SHUT: left out: Permission denied"))
        << counted.output;
    const Outcome status = run("status 'A:\\BC'");
    EXPECT_EQ(status.exitCode, 2) << status.output;
    EXPECT_TRUE(Contains(status, "SHUT: left out: Permission denied")) << status.output;

    // An unreadable folder given as the office folder itself is an error for the whole command, so
    // it exits 2.
    const Outcome locked = run("add-tree 'A:\\BC' 'C:\\W\\LOCKED'");
    EXPECT_EQ(locked.exitCode, 2) << locked.output;
    EXPECT_TRUE(Contains(locked, "the office folder C:\\W\\LOCKED")) << locked.output;
    EXPECT_TRUE(Contains(locked, "cannot be read: Permission denied")) << locked.output;
    // Read permission is restored so TearDown can remove both folders.
    fs::permissions(Host("A/BC/C/W/SHUT"), fs::perms(0755));
    fs::permissions(Host("C/W/LOCKED"), fs::perms(0755));
}

// The stick is full: the reason is the system's, and nothing half-copied is
// taken for a copy.
TEST_F(CommandReports, AFullBriefcaseDriveIsNamed) {
    // A 64k tmpfs on A plays the full stick, and the test skips when the mount is refused. The 256
    // KiB file cannot fit, so the system's out-of-space reason must appear.
    if (::mount("tmpfs", Host("A").c_str(), "tmpfs", 0, "size=64k") != 0) {
        GTEST_SKIP() << "mounting a small tmpfs needs root";
    }
    mounted_ = true;
    Write("C/W/BIG.BIN", std::string(256 * 1024, 'x'));
    const Outcome errors = Run("add 'A:\\BC' 'C:\\W\\BIG.BIN'", false, true);
    EXPECT_EQ(errors.exitCode, 1);
    EXPECT_TRUE(Contains(errors, "No space left on device")) << errors.output;
}

}  // namespace
