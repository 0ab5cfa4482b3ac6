// Whole trees with the briefcase on a FAT stick: add a tree, count, the
// reconciliation lists behind status, cleanup; once in process and once
// through the briefcase program as a user runs it.
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "briefcase/common/briefcase_handle.h"
#include "briefcase/transfer/file_transfer.h"
#include "briefcase/tree/cleanup.h"
#include "briefcase/tree/inventory.h"
#include "briefcase/tree/reconciliation.h"
#include "briefcase/tree/tree_add.h"
#include "fat_stick_fixture.h"
#include "support/run_command.h"

namespace {

using fattest::At;
using fattest::FatStickTest;
using kwtest::HostExists;

std::vector<std::string> TakePaths(kwdll::InventoryEntry* head) {
    std::vector<std::string> paths;
    for (const kwdll::InventoryEntry* entry = head; entry != nullptr; entry = entry->next)
        paths.emplace_back(entry->path);
    kwdll::FreeEntryList(head);
    return paths;
}

class FatTree : public FatStickTest {
  protected:
    void SetUp() override {
        FatStickTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        Put(Office("W/TOP.TXT"), "top", At(9, 0, 0));  // directly in W: never added
        Put(Office("W/A/ONE.TXT"), "one", At(9, 0, 1));
        Put(Office("W/A/A1/DEEP.TXT"), "deep", At(9, 0, 3));
        Put(Office("W/A/A1/Mixed Case Name.txt"), "mixed", At(9, 0, 5));
        Put(Office("W/B/TWO.TXT"), "two", At(9, 0, 7));
    }
    void AddTree() {
        kwdll::Briefcase handle(root_);
        kwdll::AddTreeFiles("C:\\W", "*.*", handle);
    }
    uint32_t Count() {
        kwdll::Briefcase handle(root_);
        return kwdll::CountBriefcaseFiles(handle);
    }
    std::vector<std::string> Changed() {
        kwdll::Briefcase handle(root_);
        return TakePaths(kwdll::ListChangedFiles(handle));
    }
    std::vector<std::string> Missing() {
        kwdll::Briefcase handle(root_);
        return TakePaths(kwdll::ListMissingFiles(handle));
    }
};

TEST_P(FatTree, AddTreeCountStatusReturnAndCleanup) {
    AddTree();
    EXPECT_EQ(Count(), 4u);
    EXPECT_TRUE(HostExists(Stick("BRIEFCAS/C/W/A/A1/Mixed Case Name.txt")));
    EXPECT_FALSE(HostExists(Stick("BRIEFCAS/C/W/TOP.TXT")));
    // Every copy carries its office date (odd seconds and all), so a fresh
    // tree is in sync.
    EXPECT_EQ(Changed(), std::vector<std::string>{});
    EXPECT_EQ(Missing(), std::vector<std::string>{});

    Put(Office("W/A/ONE.TXT"), "one, edited", At(10, 0, 0));
    Put(Office("W/B/NEW.TXT"), "new", At(10, 0, 0));
    Put(Stick("BRIEFCAS/C/W/B/TWO.TXT"), "two, edited on the stick", At(11, 0, 0));
    EXPECT_EQ(Changed(), (std::vector<std::string>{"C:\\W\\A\\ONE.TXT", "C:\\W\\B\\TWO.TXT"}));
    EXPECT_EQ(Missing(), std::vector<std::string>{"C:\\W\\B\\NEW.TXT"});

    // Return everything that can go back, then clear the emptied folders.
    kwdll::Briefcase handle(root_);
    EXPECT_EQ(kwdll::ReturnFile(handle, "A:\\BRIEFCAS\\C\\W\\B\\TWO.TXT", kwdll::kUnforced),
              kwdll::Status::kSuccess);
    EXPECT_EQ(kwtest::ReadHostFile(Office("W/B/TWO.TXT")), "two, edited on the stick");
    EXPECT_EQ(kwdll::ReturnFile(handle, "A:\\BRIEFCAS\\C\\W\\A\\ONE.TXT", kwdll::kUnforced),
              kwdll::Status::kOfficeNewer);
    for (const char* copy :
         {"A:\\BRIEFCAS\\C\\W\\A\\A1\\DEEP.TXT", "A:\\BRIEFCAS\\C\\W\\A\\A1\\Mixed Case Name.txt"})
        EXPECT_EQ(kwdll::ReturnFile(handle, copy, kwdll::kUnforced), kwdll::Status::kSuccess)
            << copy;
    EXPECT_EQ(Count(), 1u);

    EXPECT_EQ(kwdll::CleanupBriefcaseTree(handle), kwdll::Status::kSuccess);
    EXPECT_FALSE(HostExists(Stick("BRIEFCAS/C/W/A/A1")));
    EXPECT_FALSE(HostExists(Stick("BRIEFCAS/C/W/B")));
    EXPECT_TRUE(HostExists(Stick("BRIEFCAS/C/W/A/ONE.TXT")));
    EXPECT_TRUE(HostExists(Stick("BRIEFCAS")));
}

// The same round through the program, as a user types it.
TEST_P(FatTree, BriefcaseProgramOnTheStick) {
    const kwtest::BriefcaseOptions drives{
        .drives = {"C=" + drives_.Host('C'), "A=" + drives_.Host('A')},
        .errors = kwtest::StandardError::kApart};
    kwtest::CommandOutcome added = kwtest::RunBriefcase("add-tree 'A:\\BRIEFCAS' 'C:\\W'", drives);
    EXPECT_EQ(added.exitCode, 0) << added.output;
    // The program also adds the folder's own files (TOP.TXT), unlike the export.
    EXPECT_NE(added.output.find("added 5 files"), std::string::npos) << added.output;
    EXPECT_NE(kwtest::RunBriefcase("count 'A:\\BRIEFCAS'", drives).output.find("5 files"),
              std::string::npos);

    const kwtest::CommandOutcome fresh =
        kwtest::RunBriefcase("status --json 'A:\\BRIEFCAS'", drives);
    const nlohmann::json inSync = nlohmann::json::parse(fresh.output, nullptr, false);
    ASSERT_FALSE(inSync.is_discarded()) << fresh.output;
    EXPECT_EQ(inSync["summary"]["changed"], 0) << fresh.output;
    EXPECT_EQ(inSync["summary"]["missing"], 0) << fresh.output;

    Put(Office("W/B/TWO.TXT"), "two, edited", At(10, 0, 0));
    const kwtest::CommandOutcome later =
        kwtest::RunBriefcase("status --json 'A:\\BRIEFCAS'", drives);
    const nlohmann::json changed = nlohmann::json::parse(later.output, nullptr, false);
    ASSERT_FALSE(changed.is_discarded()) << later.output;
    EXPECT_EQ(changed["summary"]["changed"], 1) << later.output;
}

// Names the stick cannot hold (fusefat would write some of them and damage
// the folder; the kernel drivers drop trailing spaces and dots) are refused
// before anything is written, each with its reason, a folder's too; the rest
// of the tree goes in and the file system stays sound.
TEST_P(FatTree, NamesTheStickCannotHoldAreRefusedBeforeAnythingIsWritten) {
    struct Row {
        const char* name;
        const char* reason;
    };
    const Row rows[] = {
        {" lead.txt", "its name has a leading space, which a FAT stick cannot hold"},
        {"trail.txt ", "its name has a trailing space"},
        {"dot.", "its name has a trailing dot"},
        {"star*.txt", "its name holds '*'"},
        {"what?.txt", "its name holds '?'"},
        {"say\".txt", "its name holds '\"'"},
        {"a<b>.txt", "its name holds '<'"},
        {"pipe|.txt", "its name holds '|'"},
        {"bell\x07.txt", "its name holds the control character 0x07"},
        {"CON", "its name is a device name"},
        {"aux.txt", "its name is a device name"},
        {"Lpt9.doc", "its name is a device name"},
    };
    for (const Row& row : rows) Put(Office(std::string("ODD/") + row.name), "odd", At(9, 0, 0));
    Put(Office("ODD/ SUB/IN.TXT"), "inside", At(9, 0, 0));
    Put(Office("ODD/OK.TXT"), "fine", At(9, 0, 0));
    const kwtest::BriefcaseOptions program{
        .drives = {"C=" + drives_.Host('C'), "A=" + drives_.Host('A')}};

    const kwtest::CommandOutcome tree =
        kwtest::RunBriefcase("add-tree 'A:\\BRIEFCAS' 'C:\\ODD'", program);
    EXPECT_EQ(tree.exitCode, 1) << tree.output;
    EXPECT_NE(tree.output.find("added 1 files (4 bytes)"), std::string::npos) << tree.output;
    EXPECT_NE(tree.output.find("; 13 failed"), std::string::npos) << tree.output;
    for (const Row& row : rows) {
        const std::string line = std::string("C:\\ODD\\") + row.name +
                                 ": not added: Bad file name (status 1): " + row.reason;
        EXPECT_NE(tree.output.find(line), std::string::npos) << line << "\n" << tree.output;
    }
    EXPECT_NE(tree.output.find("C:\\ODD\\ SUB\\IN.TXT: not added: Bad file name (status 1): "
                               "its folder's name has a leading space"),
              std::string::npos)
        << tree.output;

    const kwtest::CommandOutcome one =
        kwtest::RunBriefcase("add 'A:\\BRIEFCAS' 'C:\\ODD\\ lead.txt'", program);
    EXPECT_EQ(one.exitCode, 1) << one.output;
    EXPECT_NE(one.output.find("C:\\ODD\\ lead.txt: Bad file name (status 1, KWADDFILE 1): its "
                              "name has a leading space, which a FAT stick cannot hold"),
              std::string::npos)
        << one.output;

    EXPECT_EQ(fattest::Entries(Stick("BRIEFCAS/C/ODD")), std::set<std::string>{"OK.TXT"});
    EXPECT_EQ(kwtest::ReadHostFile(Stick("BRIEFCAS/C/ODD/OK.TXT")), "fine");
    platform::ReleaseDriveHandles();
    EXPECT_EQ(stick_->UnmountAndCheck(), "");
}

// A full stick is named as the system names it, through the program, and
// the copy that did not fit leaves the file system sound.
TEST_P(FatTree, AFullStickIsNamedByTheProgram) {
    Put(Office("BIG.BIN"), fattest::Pattern(256 * 1024, 3), At(9, 0, 0));
    stick_->FillLeaving(64 * 1024);
    const kwtest::CommandOutcome added =
        kwtest::RunBriefcase("add 'A:\\BRIEFCAS' 'C:\\BIG.BIN'",
                             {.drives = {"C=" + drives_.Host('C'), "A=" + drives_.Host('A')}});
    EXPECT_EQ(added.exitCode, 1) << added.output;
    EXPECT_NE(added.output.find("C:\\BIG.BIN: Copy failed (status 10, KWADDFILE 1): No space "
                                "left on device"),
              std::string::npos)
        << added.output;
    EXPECT_FALSE(kwtest::HostExists(Stick("BRIEFCAS/C/BIG.BIN")));
    platform::ReleaseDriveHandles();
    EXPECT_EQ(stick_->UnmountAndCheck(), "");
}

FAT_STICK_TYPES(FatTree);

}  // namespace
