// The sync engine through kwsync.h, from a C host (kwsync_host.c) on real
// trees the briefcase program took out: the plan a host walks, conflicts
// settled one by one, the apply and what it leaves, deletions carried to the
// trash, and the refusals a host meets.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/host_files.h"
#include "support/run_command.h"

namespace {

namespace fs = std::filesystem;
using kwtest::HostExists;
using kwtest::ReadHostFile;

// Even seconds: a DOS stamp keeps two-second steps.
constexpr std::time_t kMade = 1700000000;

// Each fixture owns one temporary tree: drive folders C and A, and the xdg folder used as the
// desktop data home. The destructor removes the whole tree, and copying is deleted so that it is
// removed only once.
class HostFixture {
  public:
    // Both drive folders must exist before any program runs, because Environment maps the letters
    // C and A onto them through KWDLL_DRIVES.
    HostFixture() : base_(kwtest::MakeHostTempDir("kwsync-host")) {
        fs::create_directories(base_ + "/C");
        fs::create_directories(base_ + "/A");
    }
    ~HostFixture() { kwtest::RemoveHostTree(base_); }
    HostFixture(const HostFixture&) = delete;
    HostFixture& operator=(const HostFixture&) = delete;

    std::string Office(const std::string& relative) const { return base_ + "/C/" + relative; }
    // The briefcase BC keeps its copies under a folder named by the office drive's letter. For
    // example, Copy("W/S/A.TXT") is base/A/BC/C/W/S/A.TXT, which is the copy of C:\W\S\A.TXT.
    std::string Copy(const std::string& relative) const { return base_ + "/A/BC/C/" + relative; }
    std::string Trash(const std::string& relative) const {
        // XDG_DATA_HOME points at base/xdg, so anything the host trashes lands inside the fixture
        // tree and is removed with it.
        return base_ + "/xdg/Trash/" + relative;
    }

    // The bytes are written first and the stamp second, since writing the file would otherwise
    // replace the stamp just set.
    void WriteOffice(const std::string& relative, const std::string& bytes, std::time_t when) {
        kwtest::WriteHostFile(Office(relative), bytes);
        kwtest::SetHostMtime(Office(relative), when);
    }
    void WriteCopy(const std::string& relative, const std::string& bytes, std::time_t when) {
        kwtest::WriteHostFile(Copy(relative), bytes);
        kwtest::SetHostMtime(Copy(relative), when);
    }

    // Runs the briefcase program with the fixture's drive mapping and a 120 second limit. Its
    // output and exit code come back in the CommandOutcome.
    kwtest::CommandOutcome Briefcase(const std::vector<std::string>& args) const {
        std::vector<std::string> argv = {BRIEFCASE_PATH};
        argv.insert(argv.end(), args.begin(), args.end());
        return kwtest::RunProgram(argv, Environment(), 120);
    }

    kwtest::CommandOutcome Host(const std::vector<std::string>& args,
                                const std::string& drives = "") const {
        std::vector<std::string> argv = {KWSYNC_HOST_PATH};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<std::string> environment = Environment();
        // Environment puts KWDLL_DRIVES first, so a non-empty drives string replaces only the
        // drive mapping. An empty one keeps both C and A mapped.
        if (!drives.empty()) environment[0] = "KWDLL_DRIVES=" + drives;
        return kwtest::RunProgram(argv, environment, 120);
    }

    // Every file below C and A (but the record and its journal), with its bytes.
    std::map<std::string, std::string> Files() const {
        std::map<std::string, std::string> files;
        for (const char* drive : {"/C", "/A"}) {
            // Files whose names start with .briefcase-sync are skipped, so a before/after
            // comparison covers only user files. Tests that care about the record compare it on
            // its own.
            for (const auto& entry : fs::recursive_directory_iterator(base_ + drive)) {
                if (!entry.is_regular_file()) continue;
                if (entry.path().filename().string().starts_with(".briefcase-sync")) continue;
                files[entry.path().string()] = ReadHostFile(entry.path().string());
            }
        }
        return files;
    }

    const std::string& base() const { return base_; }

  private:
    std::vector<std::string> Environment() const {
        // BRIEFCASE_RECORD_WAIT is set to 2 for every run here. The busy-record check below sets
        // it to 1 for its apply instead.
        return {"KWDLL_DRIVES=C=" + base_ + "/C;A=" + base_ + "/A",
                "XDG_DATA_HOME=" + base_ + "/xdg", "BRIEFCASE_RECORD_WAIT=2"};
    }

    std::string base_;
};

// The lines of one kind ("item ", "done ", ...), without the kind.
std::vector<std::string> Lines(const std::string& output, const std::string& kind) {
    // The kind keeps its trailing space, so it is cut off whole. For example, "item refresh|C:\X"
    // under "item " gives "refresh|C:\X".
    std::vector<std::string> lines;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with(kind)) lines.push_back(line.substr(kind.size()));
    }
    return lines;
}

// office path -> the field before it (the action or result word).
std::map<std::string, std::string> ByPath(const std::vector<std::string>& lines) {
    std::map<std::string, std::string> words;
    for (const std::string& line : lines) {
        // The word is the text before the first bar, and the key is the text between the first and
        // second bar. For example, "conflict|C:\W\S\C.TXT|A:\BC\..." maps C:\W\S\C.TXT to
        // "conflict". A later line for the same path overwrites an earlier one.
        const size_t bar = line.find('|');
        const size_t next = line.find('|', bar + 1);
        // With no second bar, npos is passed as the length, so the key runs to the end of the
        // line.
        words[line.substr(bar + 1, next == std::string::npos ? next : next - bar - 1)] =
            line.substr(0, bar);
    }
    return words;
}

// Formats in the local time zone with localtime_r. Expectations built from it therefore follow
// whatever zone the test runs under, rather than a fixed date.
std::string LocalStampText(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

// C:\W\S with A.TXT .. G.TXT taken out, then a week on both sides: A edited
// in the office, B on the stick, C and D on both, E's copy deleted, F's office
// file deleted, NEW.TXT written on the stick and OFFICE.TXT in the office.
void AWeekOfWork(HostFixture& f) {
    // All seven files start with one stamp, kMade, so that the taken-out copies and the originals
    // agree before the week's edits.
    for (const char* name : {"A", "B", "C", "D", "E", "F", "G"}) {
        f.WriteOffice(std::string("W/S/") + name + ".TXT", std::string("first ") + name, kMade);
    }
    // An ASSERT failure here returns only from this helper. The calling test goes on, so its own
    // checks will also report the missing tree.
    const kwtest::CommandOutcome out = f.Briefcase({"add-tree", "A:\\BC", "C:\\W", "*.*"});
    ASSERT_EQ(out.exitCode, 0) << out.output;
    // Every later stamp is kMade plus an even offset, so it survives the two-second DOS step. A is
    // newer only in the office, and B only on the stick.
    f.WriteOffice("W/S/A.TXT", "office edit A", kMade + 100);
    f.WriteCopy("W/S/B.TXT", "stick edit B", kMade + 100);
    // C and D are edited on both sides, so the plan must report them as conflicts. The office edit
    // is later (+200) than the stick edit (+100).
    f.WriteOffice("W/S/C.TXT", "office edit C", kMade + 200);
    f.WriteCopy("W/S/C.TXT", "stick edit C", kMade + 100);
    f.WriteOffice("W/S/D.TXT", "office edit D", kMade + 200);
    f.WriteCopy("W/S/D.TXT", "stick edit D", kMade + 100);
    // E loses its copy and F loses its office file, giving one deletion on each side.
    fs::remove(f.Copy("W/S/E.TXT"));
    fs::remove(f.Office("W/S/F.TXT"));
    f.WriteCopy("W/S/NEW.TXT", "made on the road", kMade + 300);
    f.WriteOffice("W/S/OFFICE.TXT", "made in the office", kMade + 300);
}

TEST(KwsyncHost, PlanThroughTheHeaderListsEveryCaseAndChangesNothing) {
    HostFixture f;
    AWeekOfWork(f);
    const auto before = f.Files();
    // The record is read raw before planning, so any write to it by the dry run shows up as a byte
    // difference.
    const std::string record = f.base() + "/A/BC/.briefcase-sync.db";
    const std::string recordBefore = ReadHostFile(record);
    const kwtest::CommandOutcome plan = f.Host({"plan", "A:\\BC"});
    EXPECT_EQ(plan.exitCode, 1) << plan.output;  // conflicts remain
    EXPECT_EQ(plan.output.find("FAILED"), std::string::npos) << plan.output;

    const std::map<std::string, std::string> actions = ByPath(Lines(plan.output, "item "));
    const std::map<std::string, std::string> expected = {
        {"C:\\W\\S\\A.TXT", "refresh"},
        {"C:\\W\\S\\B.TXT", "return"},
        {"C:\\W\\S\\C.TXT", "conflict"},
        {"C:\\W\\S\\D.TXT", "conflict"},
        {"C:\\W\\S\\E.TXT", "deleted in briefcase"},
        {"C:\\W\\S\\F.TXT", "deleted in office"},
        {"C:\\W\\S\\G.TXT", "same"},
        {"C:\\W\\S\\NEW.TXT", "create"},
        {"C:\\W\\S\\OFFICE.TXT", "new"},
    };
    EXPECT_EQ(actions, expected) << plan.output;
    // The count is 2: the two files edited on both sides, C and D.
    EXPECT_EQ(Lines(plan.output, "conflicts "), std::vector<std::string>{"2"});

    // Both sides' stamps as the plan saw them; a missing side is absent.
    bool sawC = false, sawNew = false;
    for (const std::string& line : Lines(plan.output, "item ")) {
        // The office side of C holds "office edit C", which is 13 bytes, and the stick side holds
        // "stick edit C", which is 12 bytes. These sizes appear after each side's stamp.
        if (line.starts_with("conflict|C:\\W\\S\\C.TXT|A:\\BC\\C\\W\\S\\C.TXT|")) {
            sawC = true;
            EXPECT_NE(line.find("|O 1," + LocalStampText(kMade + 200) + ",13|"), std::string::npos)
                << line;
            EXPECT_NE(line.find("|B 1," + LocalStampText(kMade + 100) + ",12|"), std::string::npos)
                << line;
        }
        if (line.starts_with("create|C:\\W\\S\\NEW.TXT|")) {
            sawNew = true;
            // NEW.TXT exists only on the stick: the O field has existence 0, an empty stamp and
            // size 0. The B field shows "made on the road", which is 16 bytes, at kMade+300.
            EXPECT_NE(line.find("|O 0,,0|B 1," + LocalStampText(kMade + 300) + ",16|"),
                      std::string::npos)
                << line;
        }
    }
    // Both flags must be set; otherwise the expectations inside the loop would have passed without
    // running.
    EXPECT_TRUE(sawC && sawNew) << plan.output;

    // The dry apply tells what would be done, and does none of it.
    const std::map<std::string, std::string> results = ByPath(Lines(plan.output, "done "));
    EXPECT_EQ(results.at("C:\\W\\S\\A.TXT"), "refresh");
    EXPECT_EQ(results.at("C:\\W\\S\\C.TXT"), "conflict");
    EXPECT_EQ(results.at("C:\\W\\S\\NEW.TXT"), "create");
    // Both the user files and the raw record must be byte-for-byte unchanged after the dry apply.
    EXPECT_EQ(f.Files(), before);
    EXPECT_EQ(ReadHostFile(record), recordBefore);
}

TEST(KwsyncHost, ConflictsSettledOneByOneThenNothingLeftToDo) {
    HostFixture f;
    AWeekOfWork(f);
    // Each request is word=office path: "both" keeps both versions and "office" takes the office
    // one. A is not a conflict, so its request is refused as a bad argument, yet the apply still
    // ends with exit code 0.
    const kwtest::CommandOutcome apply =
        f.Host({"apply", "A:\\BC", "both=C:\\W\\S\\C.TXT", "office=C:\\W\\S\\D.TXT",
                "office=C:\\W\\S\\A.TXT"});
    EXPECT_EQ(apply.exitCode, 0) << apply.output;
    EXPECT_EQ(apply.output.find("FAILED"), std::string::npos) << apply.output;
    // Only a conflict is settled.
    EXPECT_NE(apply.output.find("settle office C:\\W\\S\\A.TXT: bad argument"), std::string::npos)
        << apply.output;

    const std::map<std::string, std::string> results = ByPath(Lines(apply.output, "done "));
    EXPECT_EQ(results.at("C:\\W\\S\\C.TXT"), "keep both");
    EXPECT_EQ(results.at("C:\\W\\S\\D.TXT"), "refresh");
    EXPECT_EQ(results.at("C:\\W\\S\\NEW.TXT"), "create");
    EXPECT_EQ(results.at("C:\\W\\S\\E.TXT"), "deleted in briefcase");
    // Each "done" line is matched by one "event" line, so their counts must be equal.
    EXPECT_EQ(Lines(apply.output, "event ").size(), Lines(apply.output, "done ").size());

    EXPECT_EQ(ReadHostFile(f.Copy("W/S/A.TXT")), "office edit A");
    EXPECT_EQ(ReadHostFile(f.Office("W/S/B.TXT")), "stick edit B");
    EXPECT_EQ(ReadHostFile(f.Office("W/S/C.TXT")), "office edit C");
    EXPECT_EQ(ReadHostFile(f.Copy("W/S/C.TXT")), "office edit C");
    // The stick version of C is kept beside the office file. Its name carries the date part, the
    // first 10 characters "YYYY-MM-DD", of the stick stamp.
    const std::string beside =
        "W/S/C (briefcase " + LocalStampText(kMade + 100).substr(0, 10) + ").TXT";
    EXPECT_EQ(ReadHostFile(f.Office(beside)), "stick edit C");
    EXPECT_EQ(ReadHostFile(f.Copy("W/S/D.TXT")), "office edit D");
    EXPECT_EQ(ReadHostFile(f.Office("W/S/D.TXT")), "office edit D");
    EXPECT_EQ(ReadHostFile(f.Office("W/S/NEW.TXT")), "made on the road");
    // Deletions are listed, not carried, without carry_deletions.
    EXPECT_TRUE(HostExists(f.Office("W/S/E.TXT")));
    EXPECT_TRUE(HostExists(f.Copy("W/S/F.TXT")));
    // OFFICE.TXT is new in the office and no request asked for it, so it is not copied to the
    // stick.
    EXPECT_FALSE(HostExists(f.Copy("W/S/OFFICE.TXT")));

    // The same session's second plan, and a new session's, find nothing but
    // what waits for a request.
    const std::map<std::string, std::string> waiting = {
        {"C:\\W\\S\\E.TXT", "deleted in briefcase"},
        {"C:\\W\\S\\F.TXT", "deleted in office"},
        {"C:\\W\\S\\OFFICE.TXT", "new"},
    };
    // Two line sets are checked the same way: the "again" plan from the same apply session, and
    // the "item" lines of a fresh plan run. In both, files that are the same are dropped before
    // comparing.
    for (const std::vector<std::string>& lines :
         {Lines(apply.output, "again "), Lines(f.Host({"plan", "A:\\BC"}).output, "item ")}) {
        std::map<std::string, std::string> left;
        for (const auto& [path, action] : ByPath(lines)) {
            if (action != "same") left[path] = action;
        }
        EXPECT_EQ(left, waiting) << apply.output;
    }
}

TEST(KwsyncHost, CarriedDeletionsGoToTheTrashAndTheRoadsFilesArrive) {
    HostFixture f;
    AWeekOfWork(f);
    fs::rename(f.Copy("W/S/G.TXT"), f.Copy("W/S/H.TXT"));  // renamed on the road
    // Planned as the old name's deletion and the new name's creation, each the other's partner.
    const std::vector<std::string> planned = Lines(f.Host({"plan", "A:\\BC"}).output, "item ");
    // The list's size serves as a not-found mark, so ASSERT_LT stops the test if either line is
    // missing.
    size_t oldName = planned.size(), newName = planned.size();
    for (size_t i = 0; i < planned.size(); ++i) {
        if (planned[i].starts_with("deleted in briefcase|C:\\W\\S\\G.TXT|")) oldName = i;
        if (planned[i].starts_with("create|C:\\W\\S\\H.TXT|")) newName = i;
    }
    ASSERT_LT(oldName, planned.size());
    ASSERT_LT(newName, planned.size());
    // A partner is given as the other item's position among the "item" lines of the plan, which
    // are the only lines counted in planned.
    EXPECT_TRUE(planned[oldName].ends_with("|partner " + std::to_string(newName)))
        << planned[oldName];
    EXPECT_TRUE(planned[newName].ends_with("|partner " + std::to_string(oldName)))
        << planned[newName];

    const kwtest::CommandOutcome apply = f.Host(
        {"apply", "A:\\BC", "--delete", "--add-new", "--prefer-office", "skip=C:\\W\\S\\C.TXT"});
    EXPECT_EQ(apply.exitCode, 1) << apply.output;  // C is skipped: still a conflict
    const std::map<std::string, std::string> results = ByPath(Lines(apply.output, "done "));
    EXPECT_EQ(results.at("C:\\W\\S\\E.TXT"), "delete") << apply.output;
    EXPECT_EQ(results.at("C:\\W\\S\\F.TXT"), "delete") << apply.output;
    EXPECT_EQ(results.at("C:\\W\\S\\OFFICE.TXT"), "add") << apply.output;
    EXPECT_EQ(results.at("C:\\W\\S\\C.TXT"), "conflict") << apply.output;
    EXPECT_EQ(results.at("C:\\W\\S\\D.TXT"), "refresh") << apply.output;  // the preference
    EXPECT_EQ(results.at("C:\\W\\S\\H.TXT"), "renamed") << apply.output;
    // The road's rename is carried to the office: G's name is gone, and H holds G's original
    // bytes, "first G".
    EXPECT_FALSE(HostExists(f.Office("W/S/G.TXT")));
    EXPECT_EQ(ReadHostFile(f.Office("W/S/H.TXT")), "first G");

    // The office file deleted on the road is in the desktop trash, restorable.
    EXPECT_FALSE(HostExists(f.Office("W/S/E.TXT")));
    // The trash follows the desktop trash layout: the file under files/, and a NAME.trashinfo
    // entry under info/.
    EXPECT_EQ(ReadHostFile(f.Trash("files/E.TXT")), "first E");
    EXPECT_TRUE(HostExists(f.Trash("info/E.TXT.trashinfo")));
    // The copy of a file deleted in the office is gone; the new office file is taken.
    EXPECT_FALSE(HostExists(f.Copy("W/S/F.TXT")));
    EXPECT_EQ(ReadHostFile(f.Copy("W/S/OFFICE.TXT")), "made in the office");
    // The skipped conflict C keeps each side's own edit.
    EXPECT_EQ(ReadHostFile(f.Copy("W/S/C.TXT")), "stick edit C");
    EXPECT_EQ(ReadHostFile(f.Office("W/S/C.TXT")), "office edit C");

    std::map<std::string, std::string> left;
    for (const auto& [path, action] : ByPath(Lines(apply.output, "again "))) {
        if (action != "same") left[path] = action;
    }
    EXPECT_EQ(left, (std::map<std::string, std::string>{{"C:\\W\\S\\C.TXT", "conflict"}}));
}

TEST(KwsyncHost, RootsAndRecordsAHostMeets) {
    HostFixture f;
    AWeekOfWork(f);

    // A host folder: its parent gets a letter when none has it.
    const kwtest::CommandOutcome byFolder =
        f.Host({"plan", f.base() + "/A/BC"}, "C=" + f.base() + "/C");
    EXPECT_EQ(byFolder.exitCode, 1) << byFolder.output;
    EXPECT_EQ(ByPath(Lines(byFolder.output, "item ")).at("C:\\W\\S\\A.TXT"), "refresh")
        << byFolder.output;

    // status is the word expected after "status open: ", and words is text that must appear
    // somewhere in the reason.
    struct Refusal {
        const char* name;
        std::vector<std::string> args;
        const char* status;
        const char* words;  // in the reason
    };
    const std::vector<Refusal> refusals = {
        {"no such briefcase", {"plan", "A:\\NONE"}, "no briefcase", "A:\\NONE"},
        {"a drive's root", {"plan", "A:\\"}, "bad argument", "folder in a drive's root"},
        {"too deep", {"plan", "A:\\BC\\C"}, "bad argument", "folder in a drive's root"},
        {"an unmapped drive", {"plan", "Q:\\BC"}, "bad argument", "not mapped"},
    };
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.name);
        const kwtest::CommandOutcome out = f.Host(refusal.args);
        EXPECT_NE(out.exitCode, 0);
        EXPECT_NE(out.output.find(std::string("status open: ") + refusal.status + ": "),
                  std::string::npos)
            << out.output;
        EXPECT_NE(out.output.find(refusal.words), std::string::npos) << out.output;
    }

    // A record another session holds: waited for, then refused as busy.
    {
        // The drive mapping is single-quoted because its semicolon would otherwise end the shell
        // command.
        const std::string drives = "KWDLL_DRIVES='C=" + f.base() + "/C;A=" + f.base() + "/A' ";
        const std::string fifo = f.base() + "/hold", held = f.base() + "/held";
        // A hold run keeps its stdin on a FIFO, and exec 3> opens the FIFO's writing end, so its
        // blocking open completes and its input stays open. The script polls up to 300 times at
        // 0.1 second steps for "held", then runs apply with a one-unit wait. It then closes fd 3
        // so the hold sees end of input, waits for it, and prints what it wrote.
        const kwtest::CommandOutcome busy =
            kwtest::RunCommand("mkfifo '" + fifo + "' && { " + drives +
                               "'" KWSYNC_HOST_PATH "' hold 'A:\\BC' <'" + fifo + "' >'" + held +
                               "' & exec 3>'" + fifo + "'; for i in $(seq 300); do grep -q held '" +
                               held + "' && break; sleep 0.1; done; " + drives +
                               "BRIEFCASE_RECORD_WAIT=1 '" KWSYNC_HOST_PATH
                               "' apply 'A:\\BC'; exec 3>&-; wait; cat '" +
                               held + "'; } 2>&1");
        // "held" in the output shows the hold had the record before apply ran, so the busy status
        // comes from that session.
        EXPECT_NE(busy.output.find("held"), std::string::npos) << busy.output;
        EXPECT_NE(busy.output.find("status open: record busy: "), std::string::npos) << busy.output;
    }

    // A damaged record is refused with the way out, and nothing is written.
    const auto before = f.Files();
    // The record is overwritten with 4096 'x' bytes after the snapshot. Files skips the record, so
    // the later comparison checks that user files stay untouched.
    kwtest::WriteHostFile(f.base() + "/A/BC/.briefcase-sync.db", std::string(4096, 'x'));
    for (const char* mode : {"plan", "apply"}) {
        const kwtest::CommandOutcome out = f.Host({mode, "A:\\BC"});
        EXPECT_NE(out.output.find("status open: record unusable: "), std::string::npos)
            << out.output;
        // The reason names the record file, so the host can tell its user which file to deal with.
        EXPECT_NE(out.output.find(".briefcase-sync.db"), std::string::npos) << out.output;
    }
    EXPECT_EQ(f.Files(), before);
}

TEST(KwsyncHost, CallsOutOfOrderAreRefused) {
    HostFixture f;
    AWeekOfWork(f);
    // In "misuse" mode the host makes calls out of order itself and counts every call that is not
    // refused. Success is exit code 0 with zero failures reported.
    const kwtest::CommandOutcome out = f.Host({"misuse", "A:\\BC"});
    EXPECT_EQ(out.exitCode, 0) << out.output;
    EXPECT_NE(out.output.find("misuse checked, 0 failures"), std::string::npos) << out.output;
}

}  // namespace
