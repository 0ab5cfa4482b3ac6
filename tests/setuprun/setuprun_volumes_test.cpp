// Archives in several volumes: beside each other on one medium, or on disks
// the user is asked for, on the terminal or in a dialog.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "packer/archive_writer.h"
#include "setuprun_fixture.h"

namespace setuprun_test {
namespace {

class SetuprunVolumes : public SetuprunTest {
  protected:
    // Packs the reporting installer (padded) into INSTALL.BIN, INSTALL.BIN.2, ...
    void PutVolumes(const std::string& folder, size_t count, bool compress = false) {
        const std::string installer =
            std::string(kReportingInstaller) + "#" + std::string(6000, 'x') + "\n";
        WriteFile(scratch / "installer", installer);
        packer::ArchiveWriterOptions options;
        options.compress = compress;
        // Compressed, the padding shrinks to little: small volumes still make count.
        options.volumeSize = compress ? 150 : installer.size() / count + 200;
        const packer::ArchiveWriteResult written =
            packer::WriteArchive(scratch / "installer", folder + "/INSTALL.BIN", options);
        ASSERT_TRUE(written.ok) << written.error;
        if (compress) {
            ASSERT_GE(written.volumes.size(), 2u);
        } else {
            ASSERT_EQ(written.volumes.size(), count);
        }
        WriteFile(folder + "/QRZ3D.BIN", StoredArchive(kSupportBytes));
    }

    // Takes volumes 2.. off the medium, as disks waiting to be inserted.
    void TakeOutDisks(size_t count) {
        fs::create_directory(disks);
        for (size_t n = 2; n <= count; ++n) {
            const std::string name = "INSTALL.BIN." + std::to_string(n);
            fs::rename(medium + "/" + name, disks + "/" + name);
        }
    }

    // The user takes out the disk in the drive and inserts disk n.
    void InsertDisk(size_t n) {
        fs::rename(disks + "/INSTALL.BIN." + std::to_string(n), medium + "/INSTALL.BIN");
    }

    void ExpectInstalled() {
        EXPECT_EQ(ReadFile(report + "/args"), "1\n/I:" + medium + "/SETUP.INF\n");
        EXPECT_EQ(ListDir(tmp), std::vector<std::string>{});
    }

    // Puts a stand-in for zenity on PATH and sets DISPLAY: it appends its
    // arguments, one a line, and a line "--end" to $SETUPRUN_TEST_REPORT/zenity,
    // and answers a question with the exit code in $TEST_ANSWER (0 OK, 1 Cancel).
    void UseFakeZenity() {
        const std::string bin = scratch / "bin";
        fs::create_directory(bin);
        WriteFile(bin + "/zenity",
                  "#!/bin/sh\n"
                  "for a; do printf '%s\\n' \"$a\" >> \"$SETUPRUN_TEST_REPORT/zenity\"; done\n"
                  "echo --end >> \"$SETUPRUN_TEST_REPORT/zenity\"\n"
                  "[ \"$1\" = --question ] && exit \"${TEST_ANSWER:-0}\"\n"
                  "exit 0\n",
                  /*executable=*/true);
        env["DISPLAY"] = ":0";
        env["PATH"] = bin + ":/usr/bin:/bin";
    }

    // The dialogs shown, each as its arguments joined by newlines.
    std::vector<std::string> Dialogs() const {
        std::vector<std::string> dialogs;
        const std::string log = ReadFile(report + "/zenity");
        size_t start = 0;
        for (size_t end; (end = log.find("--end\n", start)) != std::string::npos; start = end + 6)
            dialogs.push_back(log.substr(start, end - start));
        return dialogs;
    }

    const std::string disks = scratch / "disks";
};

TEST_F(SetuprunVolumes, VolumesBesideTheFirstAreRead) {
    for (size_t count : {2u, 3u}) {
        SCOPED_TRACE(count);
        fs::remove(report + "/args");
        PutVolumes(medium, count);
        RunResult run = Run(Install("SETUP.EXE"));
        EXPECT_EQ(run.exitStatus, 0) << run.errors;
        EXPECT_EQ(run.errors, "");
        ExpectInstalled();
    }
}

TEST_F(SetuprunVolumes, AMediumPathLongerThan255IsNotCut) {
    std::string deep = medium;
    while (deep.size() < 300) deep += "/" + std::string(40, 'd');
    fs::create_directories(deep);
    PutVolumes(deep, 3);
    const std::string setup = deep + "/SETUP";
    fs::copy_file(SETUPRUN_BINARY, setup);
    RunResult run = Run(setup);
    EXPECT_EQ(run.exitStatus, 0) << run.errors;
    EXPECT_EQ(ReadFile(report + "/args"), "1\n/I:" + deep + "/SETUP.INF\n");
    EXPECT_EQ(ListDir(tmp), std::vector<std::string>{});
}

TEST_F(SetuprunVolumes, TheTerminalAsksForEachDiskAndReadsTheSamePathAgain) {
    PutVolumes(medium, 3);
    TakeOutDisks(3);
    TerminalProcess setup(Install("SETUP.EXE"), Environment());
    // Enter pressed before the disk is in: the first disk is still there.
    ASSERT_TRUE(setup.ReadUntil("to cancel: ", 20000)) << setup.Screen();
    setup.Type("\n");
    ASSERT_TRUE(setup.ReadUntil("That is not disk 2.", 5000)) << setup.Screen();
    for (size_t n : {2u, 3u}) {
        ASSERT_TRUE(setup.ReadUntil("insert disk " + std::to_string(n) + " of INSTALL.BIN", 20000))
            << setup.Screen();
        ASSERT_TRUE(setup.ReadUntil("to cancel: ", 5000)) << setup.Screen();
        InsertDisk(n);
        setup.Type("\n");
    }
    int exitStatus = -2;
    ASSERT_TRUE(setup.WaitFor(20000, exitStatus)) << setup.Screen();
    EXPECT_EQ(exitStatus, 0) << setup.Screen();
    ExpectInstalled();
}

TEST_F(SetuprunVolumes, CancellingTheRequestFailsTheExtraction) {
    PutVolumes(medium, 2);
    TakeOutDisks(2);
    TerminalProcess setup(Install("SETUP.EXE"), Environment());
    ASSERT_TRUE(setup.ReadUntil("to cancel: ", 20000)) << setup.Screen();
    setup.Type("q\n");
    int exitStatus = -2;
    ASSERT_TRUE(setup.WaitFor(20000, exitStatus)) << setup.Screen();
    EXPECT_EQ(exitStatus, 1);
    EXPECT_NE(setup.Screen().find("Unable to start installer.  DOS error #-1."), std::string::npos)
        << setup.Screen();
    EXPECT_NE(setup.Screen().find("request for disk 2 was cancelled"), std::string::npos);
    EXPECT_FALSE(Exists(report + "/args"));
    EXPECT_EQ(ListDir(tmp), std::vector<std::string>{});
}

// Started from a file manager or a script: nobody to ask, so no prompt and no wait.
TEST_F(SetuprunVolumes, WithoutTerminalOrDisplayAMissingVolumeFailsAtOnce) {
    PutVolumes(medium, 2);
    TakeOutDisks(2);
    RunResult run = Run(Install("SETUP.EXE"));
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.errors.rfind("Tolvane Setup: Unable to start installer.  DOS error #-1.\n", 0),
              0u)
        << run.errors;
    EXPECT_NE(run.errors.find("no terminal or display"), std::string::npos) << run.errors;
    EXPECT_FALSE(Exists(report + "/args"));
    EXPECT_EQ(ListDir(tmp), std::vector<std::string>{});
}

TEST_F(SetuprunVolumes, WithADisplayTheDialogAsksForTheDisk) {
    PutVolumes(medium, 2);
    TakeOutDisks(2);
    // A stand-in for zenity that records its arguments and, asked a question,
    // inserts the disk and answers OK.
    const std::string bin = scratch / "bin";
    fs::create_directory(bin);
    WriteFile(bin + "/zenity",
              "#!/bin/sh\n"
              "printf '%s\\n' \"$@\" >> \"$SETUPRUN_TEST_REPORT/zenity\"\n"
              "[ \"$1\" = --question ] && mv \"$TEST_DISK\" \"$TEST_DRIVE\"\n"
              "exit 0\n",
              /*executable=*/true);
    env["DISPLAY"] = ":0";
    env["PATH"] = bin + ":/usr/bin:/bin";
    env["TEST_DISK"] = disks + "/INSTALL.BIN.2";
    env["TEST_DRIVE"] = medium + "/INSTALL.BIN";
    RunResult run = Run(Install("SETUP.EXE"));
    EXPECT_EQ(run.exitStatus, 0) << run.errors;
    const std::string asked = ReadFile(report + "/zenity");
    EXPECT_EQ(asked.rfind("--question\n", 0), 0u) << asked;
    EXPECT_NE(asked.find("insert disk 2 of INSTALL.BIN"), std::string::npos) << asked;
    ExpectInstalled();
}

// A damaged volume is named in the dialog, beneath the message box's own line,
// and on standard error; a sound set of volumes shows no dialog at all.
TEST_F(SetuprunVolumes, TheDialogSaysWhyAndNamesTheVolumeAtFault) {
    UseFakeZenity();
    const std::string second = medium + "/INSTALL.BIN.2";
    struct Case {
        const char* what;
        bool compress;
        std::function<void(std::string&)> damage;  // applied to INSTALL.BIN.2's bytes
        std::string message;                       // empty: installed, no dialog
        std::string cause;
    };
    const Case cases[] = {
        {"intact", false, [](std::string&) {}, "", ""},
        {"chunk header broken", false, [](std::string& b) { b[0] = 'X'; },
         "Unable to start installer.  DOS error #11.",
         second + ": chunk header rejected or missing"},
        {"data byte flipped", false, [](std::string& b) { b[100] ^= 0x20; },
         "Unable to start installer.  DOS error #8208.",
         medium + "/INSTALL.BIN (read from 2 volumes): check value does not match"},
        {"cut inside the data", false, [](std::string& b) { b.resize(b.size() / 2); },
         "Unable to start installer.  DOS error #-1.",
         second + ": the volume is truncated: it ends inside a chunk's data"},
        {"cut inside the compressed data", true, [](std::string& b) { b.resize(b.size() / 2); },
         "Unable to start installer.  DOS error #-1.",
         second + ": the volume is truncated: it ends inside a chunk's data"},
        {"cut inside the chunk header", false, [](std::string& b) { b.resize(10); },
         "Unable to start installer.  DOS error #11.",
         second + ": the volume is truncated: it ends where a chunk header should be"},
    };
    const std::string setup = Install("SETUP.EXE");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(report + "/zenity");
        fs::remove(report + "/args");
        for (const fs::directory_entry& entry : fs::directory_iterator(medium))
            if (entry.path().filename().string().rfind("INSTALL.BIN", 0) == 0)
                fs::remove(entry.path());
        PutVolumes(medium, 2, c.compress);
        std::string bytes = ReadFile(second);
        c.damage(bytes);
        WriteFile(second, bytes);

        RunResult run = Run(setup);
        if (c.message.empty()) {
            EXPECT_EQ(run.exitStatus, 0) << run.errors;
            EXPECT_EQ(Dialogs(), std::vector<std::string>{});
            continue;
        }
        EXPECT_EQ(run.exitStatus, 1);
        EXPECT_EQ(run.errors, "Tolvane Setup: " + c.message + "\nsetuprun: " + c.cause + "\n");
        EXPECT_EQ(Dialogs(), std::vector<std::string>{"--error\n--no-markup\n--title=Tolvane "
                                                      "Setup\n--text=" +
                                                      c.message + "\n" + c.cause + "\n"});
        EXPECT_FALSE(Exists(report + "/args"));
        EXPECT_EQ(ListDir(tmp), std::vector<std::string>{});
    }
}

TEST_F(SetuprunVolumes, CancelInTheDialogIsToldAsTheUsersChoice) {
    PutVolumes(medium, 2);
    TakeOutDisks(2);
    UseFakeZenity();
    env["TEST_ANSWER"] = "1";
    RunResult run = Run(Install("SETUP.EXE"));
    EXPECT_EQ(run.exitStatus, 1);
    const std::vector<std::string> dialogs = Dialogs();
    ASSERT_EQ(dialogs.size(), 2u) << ReadFile(report + "/zenity");
    EXPECT_EQ(dialogs[0].rfind("--question\n", 0), 0u) << dialogs[0];
    EXPECT_EQ(dialogs[1],
              "--info\n--no-markup\n--title=Tolvane Setup\n--text=Installation cancelled at "
              "disk 2.\n");
    // Standard error says what it always said.
    EXPECT_EQ(run.errors.rfind("Tolvane Setup: Unable to start installer.  DOS error #-1.\n", 0),
              0u)
        << run.errors;
    EXPECT_NE(run.errors.find("request for disk 2 was cancelled"), std::string::npos);
    EXPECT_FALSE(Exists(report + "/args"));
    EXPECT_EQ(ListDir(tmp), std::vector<std::string>{});
}

}  // namespace
}  // namespace setuprun_test
