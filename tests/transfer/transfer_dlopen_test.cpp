// The five transfer exports as a foreign host meets them: libkwdll.so through
// dlopen, each export looked up by name, drives named in KWDLL_DRIVES.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "kwdll.h"
#include "support/host_files.h"

namespace {

namespace fs = std::filesystem;
using kwtest::HostExists;
using kwtest::ReadHostFile;

// Each test maps drives C and A under a fresh temporary base and then loads the library. Setting
// KWDLL_DRIVES before dlopen means the mapping is present whenever the library reads it.
class TransferThroughDlopen : public testing::Test {
  protected:
    void SetUp() override {
        base_ = kwtest::MakeHostTempDir("kwdll-transfer-so");
        fs::create_directories(base_ + "/C/WORK");
        fs::create_directories(base_ + "/A");
        const std::string drives = "C=" + base_ + "/C;A=" + base_ + "/A";
        // The final argument 1 replaces any value left by an earlier test or by the caller's
        // environment.
        ASSERT_EQ(setenv("KWDLL_DRIVES", drives.c_str(), 1), 0);
        // RTLD_LOCAL keeps the library's symbols out of the global scope, so the exports are
        // reached only through dlsym, as a foreign host reaches them.
        library_ = dlopen(KWDLL_PATH, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library_, nullptr) << dlerror();
    }
    // The library is closed before the folders go; a nonzero dlclose result counts as a test
    // failure.
    void TearDown() override {
        if (library_ != nullptr) {
            EXPECT_EQ(dlclose(library_), 0);
        }
        kwtest::RemoveHostTree(base_);
    }
    // The function type comes from decltype of the header's declaration, so a call that does not
    // fit the declared signature fails to compile. A missing symbol records a failure and yields
    // null.
    template <typename Function>
    Function* Export(const char* name) {
        void* symbol = dlsym(library_, name);
        EXPECT_NE(symbol, nullptr) << name;
        return reinterpret_cast<Function*>(symbol);
    }

    void* library_ = nullptr;
    std::string base_;
};

TEST_F(TransferThroughDlopen, AddCompareReturn) {
    auto* add = Export<decltype(KWADDFILE)>("KWADDFILE");
    auto* addForced = Export<decltype(KWADDFILETRUE)>("KWADDFILETRUE");
    auto* compare = Export<decltype(KWCOMPAREFILES)>("KWCOMPAREFILES");
    auto* back = Export<decltype(KWRETURNFILE)>("KWRETURNFILE");
    auto* backForced = Export<decltype(KWRETURNFILETRUE)>("KWRETURNFILETRUE");
    // Any null pointer stops the test here, before a call through it.
    ASSERT_TRUE(add && addForced && compare && back && backForced);

    const std::string office = base_ + "/C/WORK/REPORT.DOC";
    const std::string copy = base_ + "/A/BRIEFCAS/C/WORK/REPORT.DOC";
    kwtest::WriteHostFile(office, "draft");
    kwtest::SetHostMtime(office, 1700000000);
    char root[] = "A:\\BRIEFCAS\\";

    // After this first add the copy exists, and root has lost its trailing backslash in place.
    EXPECT_EQ(add(root, "C:\\WORK\\REPORT.DOC"), KWDLL_ADD_DONE);
    EXPECT_STREQ(root, "A:\\BRIEFCAS");
    EXPECT_EQ(ReadHostFile(copy), "draft");
    // A second add of the unchanged file gives KWDLL_ADD_FAILED, because the two sides are
    // identical.
    EXPECT_EQ(add(root, "C:\\WORK\\REPORT.DOC"), KWDLL_ADD_FAILED) << "identical";
    EXPECT_EQ(compare(root, "C:\\WORK\\REPORT.DOC", "A:\\BRIEFCAS\\C\\WORK\\REPORT.DOC"),
              KWDLL_COMPARE_IDENTICAL);
    EXPECT_EQ(compare(root, "C:\\WORK\\NONE.DOC", "A:\\BRIEFCAS\\C\\WORK\\REPORT.DOC"),
              KWDLL_COMPARE_FIRST_UNOPENABLE);

    // A later mtime makes the office side newer. The unforced add and return both refuse and leave
    // the office bytes alone; the forced add then refreshes the copy.
    kwtest::WriteHostFile(office, "edited");
    kwtest::SetHostMtime(office, 1700000100);
    EXPECT_EQ(add(root, "C:\\WORK\\REPORT.DOC"), KWDLL_ADD_OFFICE_NEWER);
    EXPECT_EQ(back(root, "A:\\BRIEFCAS\\C\\WORK\\REPORT.DOC"), KWDLL_RETURN_OFFICE_NEWER);
    EXPECT_EQ(ReadHostFile(office), "edited");
    EXPECT_EQ(addForced(root, "C:\\WORK\\REPORT.DOC"), KWDLL_ADD_DONE);
    EXPECT_EQ(ReadHostFile(copy), "edited");

    // With the office file gone, unforced return reports in-use and forced return recreates it.
    // The copy is deleted after that, so the third return fails.
    fs::remove(office);
    EXPECT_EQ(back(root, "A:\\BRIEFCAS\\C\\WORK\\REPORT.DOC"), KWDLL_RETURN_IN_USE);
    EXPECT_EQ(backForced(root, "A:\\BRIEFCAS\\C\\WORK\\REPORT.DOC"), KWDLL_RETURN_DONE);
    EXPECT_EQ(ReadHostFile(office), "edited");
    EXPECT_FALSE(HostExists(copy));
    EXPECT_EQ(back(root, "A:\\BRIEFCAS\\C\\WORK\\REPORT.DOC"), KWDLL_RETURN_FAILED);
}

// The returned bytes are a new file renamed over the office file's name: a
// second hard link keeps the old file, whole, as after any atomic write.
TEST_F(TransferThroughDlopen, AReturnGivesTheOfficeNameANewFile) {
    // SECOND.DOC is a second hard link to the office file. After the return, the office name reads
    // the new bytes while SECOND.DOC keeps the old ones, and the office name has a link count of
    // 1.
    auto* back = Export<decltype(KWRETURNFILE)>("KWRETURNFILE");
    ASSERT_NE(back, nullptr);
    const std::string office = base_ + "/C/WORK/LINKED.DOC";
    const std::string copy = base_ + "/A/BRIEFCAS/C/WORK/LINKED.DOC";
    kwtest::WriteHostFile(office, "office");
    kwtest::SetHostMtime(office, 1700000000);
    fs::create_hard_link(office, base_ + "/SECOND.DOC");
    kwtest::WriteHostFile(copy, "newer in the briefcase");
    kwtest::SetHostMtime(copy, 1700000100);
    char root[] = "A:\\BRIEFCAS";

    EXPECT_EQ(back(root, "A:\\BRIEFCAS\\C\\WORK\\LINKED.DOC"), KWDLL_RETURN_DONE);
    EXPECT_EQ(ReadHostFile(office), "newer in the briefcase");
    EXPECT_EQ(ReadHostFile(base_ + "/SECOND.DOC"), "office");
    EXPECT_EQ(fs::hard_link_count(office), 1u);
    EXPECT_FALSE(HostExists(copy));
}

}  // namespace

namespace {

// Descriptors of this process that lead into the folder.
int OpenDescriptorsBelow(const std::string& folder) {
    // Each entry in /proc/self/fd is a symlink to what the descriptor refers to. An entry closed
    // between listing and reading gives an error and is skipped. The iterator's own descriptor
    // points at /proc, outside folder.
    int count = 0;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        const fs::path target = fs::read_symlink(entry.path(), error);
        if (!error && target.string().rfind(folder, 0) == 0) ++count;
    }
    return count;
}

// The old A folder is renamed aside and an empty one is made at the same path. Count then finds 0
// files and add rebuilds the tree, so each call resolves the drive path anew.
TEST_F(TransferThroughDlopen, NothingStaysOpenBetweenCallsSoADriveCanBeSwapped) {
    auto* add = Export<decltype(KWADDFILE)>("KWADDFILE");
    auto* count = Export<decltype(KWFILESINBRIEFCASE)>("KWFILESINBRIEFCASE");
    ASSERT_TRUE(add && count);
    kwtest::WriteHostFile(base_ + "/C/WORK/A.TXT", "a");
    char root[] = "A:\\BRIEFCAS";

    EXPECT_EQ(add(root, "C:\\WORK\\A.TXT"), KWDLL_ADD_DONE);
    EXPECT_EQ(count(root), 1u);
    // Zero descriptors into the base after the calls shows no file or folder stays open between
    // calls.
    EXPECT_EQ(OpenDescriptorsBelow(base_), 0);

    // A new medium mounted where the old one was: the next call finds it.
    fs::rename(base_ + "/A", base_ + "/A-old");
    fs::create_directories(base_ + "/A");
    EXPECT_EQ(count(root), 0u);
    EXPECT_EQ(add(root, "C:\\WORK\\A.TXT"), KWDLL_ADD_DONE);
    EXPECT_TRUE(HostExists(base_ + "/A/BRIEFCAS/C/WORK/A.TXT"));
    EXPECT_EQ(OpenDescriptorsBelow(base_), 0);
}

}  // namespace
