// Nothing is lost, widened or mixed up, tried as users and hosts meet the
// library: the briefcase program and a foreign host that dlopens libkwdll.so,
// as real processes on real folders, with a real file-size limit for a full
// disk and a preloaded shim for a bad sector.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "platform/replacement.h"
#include "support/host_files.h"
#include "support/run_command.h"

namespace {

namespace fs = std::filesystem;
using kwtest::HostExists;
using kwtest::Pattern;
using kwtest::ReadHostFile;
using Outcome = kwtest::CommandOutcome;

// The temporary files of unfinished copies in a host folder.
std::vector<std::string> Leftovers(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (platform::IsReplacementName(name)) names.push_back(name);
    }
    return names;
}

unsigned ModeOf(const std::string& host) {
    struct stat st {};
    EXPECT_EQ(::stat(host.c_str(), &st), 0) << host;
    return st.st_mode & 07777;
}

// Office on drive C, the briefcase root A:\BRIEFCAS on drive A.
class DataSafetyProcess : public testing::Test {
  protected:
    void SetUp() override {
        base_ = kwtest::MakeHostTempDir("kwdll-safety");
        fs::create_directories(base_ + "/office/WORK");
        fs::create_directories(base_ + "/usb");
    }
    void TearDown() override { kwtest::RemoveHostTree(base_); }

    std::string Host(const std::string& relative) const { return base_ + "/" + relative; }
    std::string Drives() const { return "C=" + Host("office") + ";A=" + Host(usb_); }
    // Writes a host file with a POSIX modification time.
    void Put(const std::string& relative, const std::string& bytes, std::time_t mtime) const {
        kwtest::WriteHostFile(Host(relative), bytes);
        kwtest::SetHostMtime(Host(relative), mtime);
    }

    // "briefcase ARGS" with the drives above; prefix runs before it in the
    // same shell (a file-size limit, say); env holds extra variables.
    Outcome Briefcase(const std::string& args, const std::string& env = "",
                      const std::string& prefix = "") const {
        return kwtest::RunBriefcase(
            args, {.environment = {"KWDLL_DRIVES='" + Drives() + "'", env}, .prefix = prefix});
    }
    // One export through the foreign host; its output is the export's value.
    Outcome Export(const std::string& args, const std::string& env = "") const {
        return kwtest::RunCommand("env KWDLL_DRIVES='" + Drives() + "' " + env + " '" +
                                  EXPORT_HOST_PATH "' '" KWDLL_PATH "' " + args + " 2>&1");
    }
    // The environment that gives one host file a bad sector at a byte.
    static std::string BadSector(const std::string& hostFile, size_t at) {
        return "LD_PRELOAD='" BAD_SECTOR_SHIM_PATH "' BAD_SECTOR_FILE='" + hostFile +
               "' BAD_SECTOR_AT=" + std::to_string(at) +
               " ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0\"";
    }

    std::string base_;
    std::string usb_ = "usb";
};

constexpr std::time_t kMonday = 1709546400;   // 2024-03-04 10:00 UTC
constexpr std::time_t kTuesday = 1709629200;  // 2024-03-05 09:00 UTC

// A bad sector at 50,000 bytes, in the office file (add, compare) or in the
// briefcase copy (return): the operation fails and both files stay as they
// were, through the program and through the exports alike.
TEST_F(DataSafetyProcess, BadSectorFailsTheTransferAndKeepsBothFiles) {
    const std::string office = "office/WORK/DATA.BIN";
    const std::string copy = "usb/BRIEFCAS/C/WORK/DATA.BIN";
    const std::string officeBytes = Pattern(100000, 1);
    const std::string copyBytes = Pattern(100000, 2);
    struct Row {
        const char* what;
        const char* bad;  // office or copy
        std::string command;
        std::string exportCall;
        std::string exportValue;
    };
    const Row rows[] = {
        {"add", "office", "add 'A:\\BRIEFCAS' 'C:\\WORK\\DATA.BIN'",
         "KWADDFILE 'A:\\BRIEFCAS' 'C:\\WORK\\DATA.BIN'", "1"},
        {"forced add", "office", "add --force 'A:\\BRIEFCAS' 'C:\\WORK\\DATA.BIN'",
         "KWADDFILETRUE 'A:\\BRIEFCAS' 'C:\\WORK\\DATA.BIN'", "1"},
        {"return", "copy", "return 'A:\\BRIEFCAS' 'A:\\BRIEFCAS\\C\\WORK\\DATA.BIN'",
         "KWRETURNFILE 'A:\\BRIEFCAS' 'A:\\BRIEFCAS\\C\\WORK\\DATA.BIN'", "6"},
        {"forced return", "copy", "return --force 'A:\\BRIEFCAS' 'A:\\BRIEFCAS\\C\\WORK\\DATA.BIN'",
         "KWRETURNFILETRUE 'A:\\BRIEFCAS' 'A:\\BRIEFCAS\\C\\WORK\\DATA.BIN'", "6"},
    };
    for (const Row& row : rows) {
        for (const bool viaExport : {false, true}) {
            SCOPED_TRACE(testing::Message() << row.what << (viaExport ? " via export" : ""));
            const bool returning = std::string(row.bad) == "copy";
            kwtest::RemoveHostTree(Host("usb/BRIEFCAS"));
            Put(office, officeBytes, kMonday);
            // The add finds an older copy when forced, none otherwise; the
            // return finds a newer copy.
            if (returning) Put(copy, copyBytes, kTuesday);
            const std::string env = BadSector(Host(returning ? copy : office), 50000);
            if (viaExport) {
                const Outcome outcome = Export(row.exportCall, env);
                EXPECT_EQ(outcome.exitCode, 0) << outcome.output;
                EXPECT_EQ(outcome.output, row.exportValue + "\n");
            } else {
                const Outcome outcome = Briefcase(row.command, env);
                EXPECT_EQ(outcome.exitCode, 1) << outcome.output;
                // A copy made by hand has no row in the sync record: the plain
                // return stops before it reads a byte, as a conflict.
                const bool unrecorded = std::string(row.what) == "return";
                EXPECT_TRUE(Contains(
                    outcome, unrecorded ? "sync record cannot tell" : "Copy failed (status 10"))
                    << outcome.output;
            }
            EXPECT_EQ(ReadHostFile(Host(office)), officeBytes);
            EXPECT_EQ(kwtest::GetHostMtime(Host(office)), kMonday);
            if (returning) {
                EXPECT_EQ(ReadHostFile(Host(copy)), copyBytes);
            } else {
                EXPECT_FALSE(HostExists(Host(copy)));
            }
            EXPECT_TRUE(Leftovers(Host("office/WORK")).empty());
            EXPECT_TRUE(Leftovers(Host("usb/BRIEFCAS/C/WORK")).empty());
        }
    }

    // Equal stamps and sizes, a bad sector in one: never "identical".
    Put(copy, officeBytes, kMonday);
    const Outcome compare = Export(
        "KWCOMPAREFILES 'A:\\BRIEFCAS' 'C:\\WORK\\DATA.BIN' 'A:\\BRIEFCAS\\C\\WORK\\DATA.BIN'",
        BadSector(Host(office), 50000));
    EXPECT_EQ(compare.output, "8\n") << "different contents";
}

// The stick fills up (a file-size limit on the program): the adds that do not
// fit leave no partial copy, status calls nothing newer, an unforced return of
// every copy changes no office file, and a forced return that does not fit
// keeps the office file's bytes and date.
TEST_F(DataSafetyProcess, FullDiskLosesNothing) {
    const std::vector<std::pair<std::string, size_t>> files = {
        {"A.TXT", 1000}, {"B.BIN", 200000}, {"C.BIN", 300000}, {"D.TXT", 2000}};
    std::string names;
    for (const auto& [name, size] : files) {
        Put("office/WORK/" + name, Pattern(size, static_cast<unsigned>(size)), kMonday);
        names += " 'C:\\WORK\\" + name + "'";
    }
    // 64 blocks: 32 KiB where blocks are 512 bytes, 64 KiB where 1024.
    const std::string full = "trap '' XFSZ; ulimit -f 64; ";
    const Outcome add = Briefcase("add 'A:\\BRIEFCAS'" + names, "", full);
    EXPECT_EQ(add.exitCode, 1) << add.output;
    EXPECT_TRUE(
        Contains(add, "C:\\WORK\\B.BIN: Copy failed (status 10, KWADDFILE 1): File too large"))
        << add.output;
    EXPECT_TRUE(HostExists(Host("usb/BRIEFCAS/C/WORK/A.TXT")));
    EXPECT_TRUE(HostExists(Host("usb/BRIEFCAS/C/WORK/D.TXT")));
    EXPECT_FALSE(HostExists(Host("usb/BRIEFCAS/C/WORK/B.BIN")));
    EXPECT_FALSE(HostExists(Host("usb/BRIEFCAS/C/WORK/C.BIN")));
    EXPECT_TRUE(Leftovers(Host("usb/BRIEFCAS/C/WORK")).empty());

    const Outcome status = Briefcase("status 'A:\\BRIEFCAS'");
    EXPECT_TRUE(Contains(status, "0 changed")) << status.output;

    const Outcome back = Briefcase(
        "return 'A:\\BRIEFCAS' 'A:\\BRIEFCAS\\C\\WORK\\A.TXT' 'A:\\BRIEFCAS\\C\\WORK\\D.TXT'", "",
        full);
    EXPECT_EQ(back.exitCode, 0) << back.output;
    for (const auto& [name, size] : files) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ReadHostFile(Host("office/WORK/" + name)),
                  Pattern(size, static_cast<unsigned>(size)));
        EXPECT_EQ(kwtest::GetHostMtime(Host("office/WORK/" + name)), kMonday);
    }

    Put("usb/BRIEFCAS/C/WORK/B.BIN", Pattern(300000, 9), kTuesday);
    const Outcome forced =
        Briefcase("return --force 'A:\\BRIEFCAS' 'A:\\BRIEFCAS\\C\\WORK\\B.BIN'", "", full);
    EXPECT_EQ(forced.exitCode, 1) << forced.output;
    EXPECT_EQ(ReadHostFile(Host("office/WORK/B.BIN")), Pattern(200000, 200000));
    EXPECT_EQ(kwtest::GetHostMtime(Host("office/WORK/B.BIN")), kMonday);
    EXPECT_EQ(ReadHostFile(Host("usb/BRIEFCAS/C/WORK/B.BIN")), Pattern(300000, 9));
    EXPECT_TRUE(Leftovers(Host("office/WORK")).empty());
}

// With the briefcase on the office drive, a copy that is the office file
// itself (hard link, link either way) is never written or deleted.
TEST_F(DataSafetyProcess, SameFileIsNeverCopiedOntoItself) {
    const std::string office = Host("office/WORK/REPORT.DOC");
    const std::string copy = Host("office/BRIEFCAS/C/WORK/REPORT.DOC");
    struct Row {
        const char* how;
        const char* command;
    };
    const Row rows[] = {
        {"hard link", "add --force 'C:\\BRIEFCAS' 'C:\\WORK\\REPORT.DOC'"},
        {"hard link", "return --force 'C:\\BRIEFCAS' 'C:\\BRIEFCAS\\C\\WORK\\REPORT.DOC'"},
        {"link", "return --force 'C:\\BRIEFCAS' 'C:\\BRIEFCAS\\C\\WORK\\REPORT.DOC'"},
        {"link", "return 'C:\\BRIEFCAS' 'C:\\BRIEFCAS\\C\\WORK\\REPORT.DOC'"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.how << ": " << row.command);
        kwtest::RemoveHostTree(Host("office/BRIEFCAS"));
        Put("office/WORK/REPORT.DOC", "quarterly figures", kMonday);
        fs::create_directories(Host("office/BRIEFCAS/C/WORK"));
        if (std::string(row.how) == "hard link") {
            ASSERT_EQ(::link(office.c_str(), copy.c_str()), 0);
        } else {
            ASSERT_EQ(::symlink("../../../WORK/REPORT.DOC", copy.c_str()), 0);
        }
        const Outcome outcome = Briefcase(row.command);
        EXPECT_TRUE(Contains(outcome, "Files are identical (status 11")) << outcome.output;
        EXPECT_EQ(ReadHostFile(office), "quarterly figures");
        EXPECT_EQ(ReadHostFile(copy), "quarterly figures");
    }
}

// 0600 travels into the briefcase, and a return keeps the office file's own
// bits; xt_CONNMARK.h and xt_connmark.h keep their own copies and go back to
// themselves.
TEST_F(DataSafetyProcess, ModesAndCaseVariantsSurviveTheRoundTrip) {
    Put("office/WORK/xt_CONNMARK.h", "target", kMonday);
    Put("office/WORK/xt_connmark.h", "match", kMonday);
    ASSERT_EQ(::chmod(Host("office/WORK/xt_CONNMARK.h").c_str(), 0600), 0);
    const Outcome add =
        Briefcase("add 'A:\\BRIEFCAS' 'C:\\WORK\\xt_CONNMARK.h' 'C:\\WORK\\xt_connmark.h'");
    EXPECT_EQ(add.exitCode, 0) << add.output;
    EXPECT_EQ(ReadHostFile(Host("usb/BRIEFCAS/C/WORK/xt_CONNMARK.h")), "target");
    EXPECT_EQ(ReadHostFile(Host("usb/BRIEFCAS/C/WORK/xt_connmark.h")), "match");
    EXPECT_EQ(ModeOf(Host("usb/BRIEFCAS/C/WORK/xt_CONNMARK.h")), 0600u);

    Put("usb/BRIEFCAS/C/WORK/xt_CONNMARK.h", "target, revised", kTuesday);
    Put("usb/BRIEFCAS/C/WORK/xt_connmark.h", "match, revised", kTuesday);
    ASSERT_EQ(::chmod(Host("office/WORK/xt_CONNMARK.h").c_str(), 0644), 0);
    const Outcome back = Briefcase(
        "return 'A:\\BRIEFCAS' 'A:\\BRIEFCAS\\C\\WORK\\xt_CONNMARK.h' "
        "'A:\\BRIEFCAS\\C\\WORK\\xt_connmark.h'");
    EXPECT_EQ(back.exitCode, 0) << back.output;
    EXPECT_EQ(ReadHostFile(Host("office/WORK/xt_CONNMARK.h")), "target, revised");
    EXPECT_EQ(ReadHostFile(Host("office/WORK/xt_connmark.h")), "match, revised");
    EXPECT_EQ(ModeOf(Host("office/WORK/xt_CONNMARK.h")), 0644u);
}

// A stick formatted FAT, as most are: one name per folder whatever its
// case. xt_connmark.h cannot have a copy beside xt_CONNMARK.h's there, so
// its add fails and changes nothing, forced or not; the first file's copy
// keeps its own contents.
TEST_F(DataSafetyProcess, CaseVariantOnAFatStickFailsAndChangesNothing) {
    const Outcome made = kwtest::RunCommand(
        "mkfs.vfat -C '" + Host("stick.img") + "' 4096 >/dev/null 2>&1 && mkdir '" + Host("fat") +
        "' && fusefat -o rw+ '" + Host("stick.img") + "' '" + Host("fat") + "' >/dev/null 2>&1");
    if (made.exitCode != 0) GTEST_SKIP() << "no FAT image can be mounted through FUSE here";
    usb_ = "fat";
    struct Unmount {
        std::string folder;
        ~Unmount() { kwtest::RunCommand("fusermount -u '" + folder + "' 2>&1"); }
    } unmount{Host("fat")};

    Put("office/WORK/xt_CONNMARK.h", "target", kMonday);
    Put("office/WORK/xt_connmark.h", "match", kMonday);
    const Outcome add =
        Briefcase("add 'A:\\BRIEFCAS' 'C:\\WORK\\xt_CONNMARK.h' 'C:\\WORK\\xt_connmark.h'");
    EXPECT_EQ(add.exitCode, 1) << add.output;
    EXPECT_TRUE(Contains(add, "C:\\WORK\\xt_CONNMARK.h: Success")) << add.output;
    EXPECT_TRUE(Contains(add, "C:\\WORK\\xt_connmark.h: Copy failed")) << add.output;
    const Outcome forced = Briefcase("add --force 'A:\\BRIEFCAS' 'C:\\WORK\\xt_connmark.h'");
    EXPECT_TRUE(Contains(forced, "Copy failed")) << forced.output;

    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(Host("fat/BRIEFCAS/C/WORK")))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"xt_CONNMARK.h"});
    EXPECT_EQ(ReadHostFile(Host("fat/BRIEFCAS/C/WORK/xt_CONNMARK.h")), "target");
    EXPECT_EQ(ReadHostFile(Host("office/WORK/xt_connmark.h")), "match");
}

// A file named like the temporary copies is never taken for a file of the
// tree (a leftover would be copied or returned as if it were a user's), but
// it is named with the reason, in the folder given and below it, on both
// sides: a user's own file of that name is not lost from view.
TEST_F(DataSafetyProcess, FilesNamedLikeTemporaryCopiesAreListedNotTaken) {
    Put("office/WORK/SUB/REPORT.DOC", "quarterly figures", kMonday);
    Put("office/WORK/SUB/~KW0BAD0.TMP", "half a return", kTuesday);
    Put("office/WORK/~KW0BAD1.TMP", "mine", kTuesday);
    const Outcome tree = Briefcase("add-tree 'A:\\BRIEFCAS' 'C:\\WORK'");
    EXPECT_EQ(tree.exitCode, 1) << tree.output;
    EXPECT_TRUE(Contains(tree, "added 1 file")) << tree.output;
    EXPECT_TRUE(Contains(tree, "; 2 failed")) << tree.output;
    for (const char* line :
         {"C:\\WORK\\SUB: \"~KW0BAD0.TMP\": not added: its name is reserved for the "
          "briefcase's temporary copies; rename it",
          "C:\\WORK: \"~KW0BAD1.TMP\": not added: its name is reserved"}) {
        EXPECT_TRUE(Contains(tree, line)) << line << "\n" << tree.output;
    }
    EXPECT_FALSE(HostExists(Host("usb/BRIEFCAS/C/WORK/SUB/~KW0BAD0.TMP")));
    EXPECT_FALSE(HostExists(Host("usb/BRIEFCAS/C/WORK/~KW0BAD1.TMP")));

    Put("usb/BRIEFCAS/C/WORK/SUB/~KW12345.TMP", "half an add", kTuesday);
    const Outcome count = Briefcase("count 'A:\\BRIEFCAS'");
    EXPECT_TRUE(Contains(count, "1 file")) << count.output;
    const Outcome status = Briefcase("status 'A:\\BRIEFCAS'");
    EXPECT_EQ(status.exitCode, 1) << status.output;
    EXPECT_TRUE(Contains(status, "0 changed, 0 missing")) << status.output;
    for (const char* line : {"reserved ~KW0BAD0.TMP  (office; its name is reserved for the "
                             "briefcase's temporary copies; rename it)",
                             "reserved ~KW12345.TMP  (briefcase; its name is reserved"}) {
        EXPECT_TRUE(Contains(status, line)) << line << "\n" << status.output;
    }
    EXPECT_TRUE(Contains(status, "2 entries named like the briefcase's temporary copies"))
        << status.output;
    const nlohmann::json report =
        nlohmann::json::parse(Briefcase("status --json 'A:\\BRIEFCAS'").output);
    EXPECT_EQ(report["summary"]["reserved"], 2);
    EXPECT_EQ(report["summary"]["in_sync"], false);
    EXPECT_EQ(report["directories"][0]["reserved"][0]["name"], "~KW12345.TMP");
    EXPECT_EQ(report["directories"][0]["reserved"][0]["side"], "briefcase");
}

// A FIFO on either side is refused at once, with what it is for the reason,
// by every command that meets it; none waits for a writer that never comes
// (timeout ends a command that would), and under strace no open of a FIFO is
// made without O_NONBLOCK.
TEST_F(DataSafetyProcess, FifosAreRefusedAtOnceWithTheirReason) {
    Put("office/WORK/A.TXT", "plain", kMonday);
    Put("usb/BRIEFCAS/C/WORK/NEW.TXT", "newer copy", kTuesday);
    ASSERT_EQ(::mkfifo(Host("office/WORK/PIPE").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(Host("office/WORK/NEW.TXT").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(Host("usb/BRIEFCAS/C/WORK/CPIPE").c_str(), 0600), 0);
    const bool traced = kwtest::RunCommand("strace -V >/dev/null 2>&1").exitCode == 0;
    struct Row {
        const char* command;
        int exitCode;
        const char* line;
    };
    const Row rows[] = {
        {"add 'A:\\BRIEFCAS' 'C:\\WORK\\PIPE'", 1,
         "C:\\WORK\\PIPE: Bad file name (status 1, KWADDFILE 1): not a plain file (a FIFO)"},
        {"add --force 'A:\\BRIEFCAS' 'C:\\WORK\\PIPE'", 1,
         "(status 1, KWADDFILETRUE 1): not a plain file (a FIFO)"},
        {"add-tree 'A:\\BRIEFCAS' 'C:\\WORK'", 1,
         "C:\\WORK\\PIPE: not added: Bad file name (status 1): not a plain file (a FIFO)"},
        {"return 'A:\\BRIEFCAS' 'A:\\BRIEFCAS\\C\\WORK\\CPIPE'", 1,
         "CPIPE: Bad file name (status 1, KWRETURNFILE 6): not a plain file (a FIFO)"},
        {"return 'A:\\BRIEFCAS' 'A:\\BRIEFCAS\\C\\WORK\\NEW.TXT'", 1,
         "Destination file is in use (status 17, KWRETURNFILE 7): not a plain file (a FIFO)"},
        {"return --force 'A:\\BRIEFCAS' 'A:\\BRIEFCAS\\C\\WORK\\NEW.TXT'", 1,
         "Copy failed (status 10, KWRETURNFILETRUE 6): not a plain file (a FIFO)"},
        {"compare 'A:\\BRIEFCAS' 'C:\\WORK\\PIPE' 'A:\\BRIEFCAS\\C\\WORK\\NEW.TXT'", 2,
         "(status 22, KWCOMPAREFILES 9): not a plain file (a FIFO)"},
        {"status 'A:\\BRIEFCAS'", 1, "changed  NEW.TXT"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.command);
        const std::string trace = Host("opens.log");
        const std::string prefix =
            "timeout 20 " +
            (traced ? "strace -f -qq -e trace=open,openat,openat2 -o '" + trace + "' " : "");
        // The leak checker of a sanitized build cannot work under ptrace.
        const std::string env =
            traced ? "ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\"" : "";
        const Outcome outcome = Briefcase(row.command, env, prefix);
        EXPECT_EQ(outcome.exitCode, row.exitCode) << outcome.output;
        EXPECT_TRUE(Contains(outcome, row.line)) << outcome.output;
        if (!traced) continue;
        // Creating with O_EXCL fails at once on an existing name; every
        // other open of a FIFO's name must not wait.
        std::istringstream calls(ReadHostFile(trace));
        for (std::string call; std::getline(calls, call);) {
            const bool fifo = call.find("PIPE\"") != std::string::npos ||
                              call.find("NEW.TXT\"") != std::string::npos;
            if (!fifo || call.find("O_EXCL") != std::string::npos) continue;
            EXPECT_NE(call.find("O_NONBLOCK"), std::string::npos) << call;
        }
    }
    EXPECT_EQ(ReadHostFile(Host("usb/BRIEFCAS/C/WORK/NEW.TXT")), "newer copy");
    EXPECT_FALSE(HostExists(Host("usb/BRIEFCAS/C/WORK/PIPE")));
    EXPECT_TRUE(Leftovers(Host("office/WORK")).empty());
}

// A copy path of 255 characters would go in and never come back: the add
// refuses it and makes nothing.
TEST_F(DataSafetyProcess, CopyPathThatCouldNotComeBackIsRefusedAtTheAdd) {
    // "A:\BRIEFCAS\C\WORK\" is 19 characters.
    const std::string name(255 - 19, 'n');
    Put("office/WORK/" + name, "long", kMonday);
    const Outcome add = Briefcase("add 'A:\\BRIEFCAS' 'C:\\WORK\\" + name + "'");
    EXPECT_EQ(add.exitCode, 1) << add.output;
    EXPECT_TRUE(Contains(add, "Bad file name (status 1")) << add.output;
    EXPECT_FALSE(HostExists(Host("usb/BRIEFCAS/C/WORK/" + name)));
}

// A marker that is a link to an office file: clearing removes the link and
// leaves the file whole.
TEST_F(DataSafetyProcess, ClearingAMarkerThatIsALinkKeepsItsTarget) {
    Put("office/WORK/REPORT.DOC", "quarterly figures", kMonday);
    fs::create_directories(Host("usb/BRIEFCAS"));
    ASSERT_EQ(
        ::symlink(Host("office/WORK/REPORT.DOC").c_str(), Host("usb/BRIEFCAS/INUSE.FLG").c_str()),
        0);
    const Outcome mark = Briefcase("inuse --mark 'A:\\BRIEFCAS'");
    EXPECT_EQ(ReadHostFile(Host("office/WORK/REPORT.DOC")), "quarterly figures") << mark.output;
    const Outcome clear = Briefcase("inuse --clear 'A:\\BRIEFCAS'");
    EXPECT_EQ(ReadHostFile(Host("office/WORK/REPORT.DOC")), "quarterly figures") << clear.output;
    EXPECT_FALSE(fs::exists(fs::symlink_status(Host("usb/BRIEFCAS/INUSE.FLG")))) << clear.output;
    EXPECT_EQ(clear.exitCode, 0) << clear.output;
}

}  // namespace
