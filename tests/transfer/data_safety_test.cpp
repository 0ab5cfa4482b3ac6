// Add and return never lose, widen or mix up a user's file: one file under two
// names is never copied onto itself, copies keep their permission bits, names
// that differ only in case keep their own copies, and what goes in can come
// back.
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "briefcase/common/tracked_file.h"
#include "briefcase/transfer/file_transfer.h"
#include "transfer_fixture.h"

namespace {

using kwtest::HostExists;
using kwtest::ReadHostFile;
using transfer_test::kMonday;
using transfer_test::kTuesday;
using transfer_test::Pattern;
using transfer_test::TransferTest;

unsigned ModeOf(const std::string& host) {
    struct stat st {};
    EXPECT_EQ(::stat(host.c_str(), &st), 0) << host;
    return st.st_mode & 07777;
}

class DataSafetyTest : public TransferTest {
  protected:
    char root_[16] = "A:\\BRIEFCAS";
    kwdll::Briefcase handle_{root_};
};

// The briefcase on the office drive, its copy made one file with the office
// file: by a hard link, by a link from the copy to the office file, by a link
// from the office file to the copy. Neither a forced add nor any return may
// write it or delete it; each reports the pair as identical.
TEST_F(DataSafetyTest, OneFileUnderBothNamesIsNeverCopiedOntoItself) {
    const std::string bytes = Pattern(50000, 3);
    const std::string office = Office("WORK/REPORT.DOC");
    const std::string copy = Office("BRIEFCAS/C/WORK/REPORT.DOC");
    struct Row {
        const char* how;
        std::function<void()> link;
    };
    const Row rows[] = {
        {"hard link", [&] { ASSERT_EQ(::link(office.c_str(), copy.c_str()), 0); }},
        {"copy links to office",
         [&] { ASSERT_EQ(::symlink("../../../WORK/REPORT.DOC", copy.c_str()), 0); }},
        {"office links to copy",
         [&] {
             kwtest::RemoveHostTree(office);
             kwtest::WriteHostFile(copy, bytes);
             ASSERT_EQ(::symlink("../BRIEFCAS/C/WORK/REPORT.DOC", office.c_str()), 0);
         }},
    };
    char root[] = "C:\\BRIEFCAS";
    const kwdll::Briefcase handle(root);
    for (const Row& row : rows) {
        for (const int op : {0, 1, 2}) {
            SCOPED_TRACE(testing::Message() << row.how << ", operation " << op);
            kwtest::RemoveHostTree(Office("WORK"));
            kwtest::RemoveHostTree(Office("BRIEFCAS"));
            Put(office, bytes, kMonday);
            kwtest::MakeHostDirs(Office("BRIEFCAS/C/WORK"));
            row.link();
            const uint16_t status = kwdll::StatusCode(
                (op == 0   ? kwdll::AddFile(handle, "C:\\WORK\\REPORT.DOC", kwdll::kForced)
                 : op == 1 ? kwdll::ReturnFile(handle, "C:\\BRIEFCAS\\C\\WORK\\REPORT.DOC",
                                               kwdll::kForced)
                           : kwdll::ReturnFile(handle, "C:\\BRIEFCAS\\C\\WORK\\REPORT.DOC",
                                               kwdll::kUnforced))
                    .status);
            EXPECT_EQ(status, 11);
            EXPECT_EQ(ReadHostFile(office), bytes);
            EXPECT_EQ(ReadHostFile(copy), bytes);
        }
    }
}

// 0600 stays 0600 into the briefcase and back; group and other bits travel
// as they are. The owner's write bit does not: a copy is never read-only.
TEST_F(DataSafetyTest, CopiesCarryPermissionBitsAndReturnsKeepTheOfficeFiles) {
    const std::string office = Office("WORK/REPORT.DOC");
    const std::string copy = Case("BRIEFCAS/C/WORK/REPORT.DOC");
    struct Row {
        unsigned office, copy;
    };
    for (const Row row : {Row{0600, 0600}, Row{0640, 0640}, Row{0755, 0755}, Row{0444, 0644}}) {
        SCOPED_TRACE(testing::Message() << std::oct << row.office);
        kwtest::RemoveHostTree(Case("BRIEFCAS"));
        Put(office, "secret", kMonday);
        ASSERT_EQ(::chmod(office.c_str(), row.office), 0);
        ASSERT_EQ(kwdll::AddFile(handle_, "C:\\WORK\\REPORT.DOC", kwdll::kUnforced),
                  kwdll::Status::kSuccess);
        EXPECT_EQ(ModeOf(copy), row.copy);

        // Edited on the road, and back: the office file keeps its own bits,
        // whatever the copy's are (a return never widens an office file).
        ASSERT_EQ(::chmod(office.c_str(), 0640), 0);
        Put(copy, "secret, revised", kTuesday);
        ASSERT_EQ(kwdll::ReturnFile(handle_, "A:\\BRIEFCAS\\C\\WORK\\REPORT.DOC", kwdll::kUnforced),
                  kwdll::Status::kSuccess);
        EXPECT_EQ(ReadHostFile(office), "secret, revised");
        EXPECT_EQ(ModeOf(office), 0640u);
    }
}

// xt_CONNMARK.h and xt_connmark.h are two files: each gets its own copy, a
// forced add of one never touches the other's, and each returns to itself.
TEST_F(DataSafetyTest, NamesThatDifferOnlyInCaseKeepTheirOwnCopies) {
    Put(Office("NET/xt_CONNMARK.h"), "target", kMonday);
    Put(Office("NET/xt_connmark.h"), "match", kMonday);
    ASSERT_EQ(kwdll::AddFile(handle_, "C:\\NET\\xt_CONNMARK.h", kwdll::kUnforced),
              kwdll::Status::kSuccess);
    ASSERT_EQ(kwdll::AddFile(handle_, "C:\\NET\\xt_connmark.h", kwdll::kUnforced),
              kwdll::Status::kSuccess);
    EXPECT_EQ(ReadHostFile(Case("BRIEFCAS/C/NET/xt_CONNMARK.h")), "target");
    EXPECT_EQ(ReadHostFile(Case("BRIEFCAS/C/NET/xt_connmark.h")), "match");
    EXPECT_EQ(kwdll::AddFile(handle_, "C:\\NET\\xt_connmark.h", kwdll::kUnforced),
              kwdll::Status::kIdentical);

    Put(Office("NET/xt_connmark.h"), "match, edited", kTuesday);
    ASSERT_EQ(kwdll::AddFile(handle_, "C:\\NET\\xt_connmark.h", kwdll::kForced),
              kwdll::Status::kSuccess);
    EXPECT_EQ(ReadHostFile(Case("BRIEFCAS/C/NET/xt_CONNMARK.h")), "target");
    EXPECT_EQ(ReadHostFile(Case("BRIEFCAS/C/NET/xt_connmark.h")), "match, edited");

    Put(Case("BRIEFCAS/C/NET/xt_CONNMARK.h"), "target, revised", kTuesday);
    ASSERT_EQ(kwdll::ReturnFile(handle_, "A:\\BRIEFCAS\\C\\NET\\xt_CONNMARK.h", kwdll::kUnforced),
              kwdll::Status::kSuccess);
    EXPECT_EQ(ReadHostFile(Office("NET/xt_CONNMARK.h")), "target, revised");
    EXPECT_EQ(ReadHostFile(Office("NET/xt_connmark.h")), "match, edited");
    ASSERT_EQ(kwdll::ReturnFile(handle_, "A:\\BRIEFCAS\\C\\NET\\xt_connmark.h", kwdll::kUnforced),
              kwdll::Status::kSuccess);
    EXPECT_EQ(ReadHostFile(Office("NET/xt_connmark.h")), "match, edited");
    EXPECT_FALSE(HostExists(Case("BRIEFCAS/C/NET/xt_connmark.h")));

    // With xt_connmark.h gone from the office, its copy does not go back
    // over xt_CONNMARK.h: its office file is missing (DestinationInUse), and forced it is
    // made again under its own name.
    Put(Case("BRIEFCAS/C/NET/xt_connmark.h"), "match", kMonday);
    Put(Case("BRIEFCAS/C/NET/xt_CONNMARK.h"), "target", kMonday);
    kwtest::RemoveHostTree(Office("NET/xt_connmark.h"));
    EXPECT_EQ(kwdll::ReturnFile(handle_, "A:\\BRIEFCAS\\C\\NET\\xt_connmark.h", kwdll::kUnforced),
              kwdll::Status::kDestinationInUse);
    ASSERT_EQ(kwdll::ReturnFile(handle_, "A:\\BRIEFCAS\\C\\NET\\xt_connmark.h", kwdll::kForced),
              kwdll::Status::kSuccess);
    EXPECT_EQ(ReadHostFile(Office("NET/xt_CONNMARK.h")), "target, revised");
    EXPECT_EQ(ReadHostFile(Office("NET/xt_connmark.h")), "match");
}

// A name typed in another case still finds its one file and its one copy.
TEST_F(DataSafetyTest, NameTypedInAnotherCaseFindsItsOwnCopy) {
    Put(Office("WORK/Report.doc"), "text", kMonday);
    ASSERT_EQ(kwdll::AddFile(handle_, "C:\\WORK\\REPORT.DOC", kwdll::kUnforced),
              kwdll::Status::kSuccess);
    EXPECT_EQ(ReadHostFile(Case("BRIEFCAS/C/WORK/Report.doc")), "text");
    EXPECT_EQ(kwdll::AddFile(handle_, "c:\\work\\report.doc", kwdll::kUnforced),
              kwdll::Status::kIdentical);
    EXPECT_EQ(kwdll::ReturnFile(handle_, "A:\\BRIEFCAS\\C\\WORK\\REPORT.DOC", kwdll::kUnforced),
              kwdll::Status::kSuccess);
    EXPECT_FALSE(HostExists(Case("BRIEFCAS/C/WORK/Report.doc")));
    EXPECT_EQ(ReadHostFile(Office("WORK/Report.doc")), "text");
}

// The copy's path must fit the record a return opens it with (254
// characters): 254 goes in and comes back, 255 is refused at the add.
TEST_F(DataSafetyTest, WhatGoesInComesBack) {
    // "A:\BRIEFCAS\C" + "\D\" + name: the office path is "C:\D\" + name.
    const std::string prefix = "A:\\BRIEFCAS\\C\\D\\";
    for (const size_t length : {size_t{254}, size_t{255}}) {
        SCOPED_TRACE(length);
        const std::string name(length - prefix.size(), 'n');
        Put(Office(("D/" + name).c_str()), "long", kMonday);
        const uint16_t added = kwdll::StatusCode(
            kwdll::AddFile(handle_, ("C:\\D\\" + name).c_str(), kwdll::kUnforced).status);
        if (length < kwdll::TrackedFile::kNameCapacity) {
            ASSERT_EQ(added, 0);
            Put(Case(("BRIEFCAS/C/D/" + name).c_str()), "long, revised", kTuesday);
            EXPECT_EQ(kwdll::ReturnFile(handle_, (prefix + name).c_str(), kwdll::kUnforced),
                      kwdll::Status::kSuccess);
            EXPECT_EQ(ReadHostFile(Office(("D/" + name).c_str())), "long, revised");
        } else {
            EXPECT_EQ(added, 1);
            EXPECT_FALSE(HostExists(Case(("BRIEFCAS/C/D/" + name).c_str())));
        }
    }
}

}  // namespace
