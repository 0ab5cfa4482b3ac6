// Paths and links as a foreign host meets them through libkwdll.so: "..",
// drive-relative paths, host names that are no DOS names, link loops, links
// out of the briefcase and into it, and the edges of the tree exports.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "kwdll.h"
#include "support/host_files.h"

namespace {

namespace fs = std::filesystem;
using kwtest::HostExists;
using kwtest::ReadHostFile;
using kwtest::WriteHostFile;

// Every entry below a host directory, relative, links listed but never
// followed ("@" marks a link).
std::set<std::string> TreeOf(const std::string& host) {
    std::set<std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(host)) {
        std::string name = entry.path().lexically_relative(host).string();
        if (entry.is_symlink()) name += "@";
        entries.insert(name);
    }
    return entries;
}

class PathSafetyThroughDlopen : public testing::Test {
  protected:
    void SetUp() override {
        base_ = kwtest::MakeHostTempDir("kwdll-paths");
        kwtest::MakeHostDirs(H("C/WORK"));
        kwtest::MakeHostDirs(H("A"));
        ASSERT_NE(getcwd(cwd_, sizeof cwd_), nullptr);
    }
    void TearDown() override {
        if (library_ != nullptr) {
            EXPECT_EQ(dlclose(library_), 0);
        }
        EXPECT_EQ(chdir(cwd_), 0);
        unsetenv("KWDLL_DRIVES");
        kwtest::RemoveHostTree(base_);
    }
    // Loads the library with C and A mapped. The process's working directory
    // decides the current drive and its directory: give a host folder below a
    // drive to start there.
    void Load(const std::string& workingDirectory = "/") {
        ASSERT_EQ(chdir(workingDirectory.c_str()), 0);
        const std::string drives = "C=" + H("C") + ";A=" + H("A");
        ASSERT_EQ(setenv("KWDLL_DRIVES", drives.c_str(), 1), 0);
        library_ = dlopen(KWDLL_PATH, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library_, nullptr) << dlerror();
    }
    template <typename Function>
    Function* Export(const char* name) {
        void* symbol = dlsym(library_, name);
        EXPECT_NE(symbol, nullptr) << name;
        return reinterpret_cast<Function*>(symbol);
    }
    std::string H(const std::string& relative) const { return base_ + "/" + relative; }
    void Link(const std::string& target, const std::string& relative) const {
        ASSERT_EQ(symlink(target.c_str(), H(relative).c_str()), 0) << relative;
    }

    std::string base_;
    char cwd_[4096] = {};
    void* library_ = nullptr;
};

TEST_F(PathSafetyThroughDlopen, OfficePathsAreResolvedBeforeTheyAreMapped) {
    // Root C:\BC on the office drive: mapped as text, C:\..\..\WORK\A.TXT
    // had its "copy" at C:\BC\C\..\..\WORK\A.TXT, the office file itself.
    Load(H("C/WORK"));  // C:\WORK is C's current directory
    auto* addForced = Export<decltype(KWADDFILETRUE)>("KWADDFILETRUE");
    ASSERT_NE(addForced, nullptr);
    WriteHostFile(H("C/WORK/A.TXT"), "office");
    for (const char* office : {"C:\\..\\..\\WORK\\A.TXT", "C:\\WORK\\SUB\\..\\.\\A.TXT", "C:A.TXT",
                               "C:..\\WORK\\A.TXT"}) {
        char root[] = "C:\\BC";
        EXPECT_EQ(addForced(root, office), KWDLL_ADD_DONE) << office;
        EXPECT_EQ(ReadHostFile(H("C/WORK/A.TXT")), "office") << office;
        EXPECT_EQ(TreeOf(H("C/BC")), (std::set<std::string>{"C", "C/WORK", "C/WORK/A.TXT"}))
            << office;
        kwtest::RemoveHostTree(H("C/BC"));
    }
}

TEST_F(PathSafetyThroughDlopen, AReturnReadsTheOfficePathFromTheCopysPathAlone) {
    Load();
    auto* back = Export<decltype(KWRETURNFILE)>("KWRETURNFILE");
    auto* backForced = Export<decltype(KWRETURNFILETRUE)>("KWRETURNFILETRUE");
    ASSERT_TRUE(back && backForced);
    const std::time_t t0 = 1700000000;
    WriteHostFile(H("C/WORK/B.TXT"), "office");
    kwtest::SetHostMtime(H("C/WORK/B.TXT"), t0);
    WriteHostFile(H("C/BC/C/WORK/B.TXT"), "newer copy");
    kwtest::SetHostMtime(H("C/BC/C/WORK/B.TXT"), t0 + 100);

    // Office files named through a briefcase: resolved, their third piece
    // names no drive ("B.TXT:\"), so nothing is written or deleted. Unforced
    // that is an office file that cannot be opened (7); forced, a copy that
    // cannot be made (6).
    for (const char* outside : {"C:\\BC\\C\\..\\..\\WORK\\B.TXT", "C:\\BC\\..\\WORK\\B.TXT",
                                "C:\\BC\\C\\WORK\\..\\..\\..\\..\\WORK\\B.TXT"}) {
        char root[] = "C:\\BC";
        EXPECT_EQ(backForced(root, outside), KWDLL_RETURN_FAILED) << outside;
        EXPECT_EQ(back(root, outside), KWDLL_RETURN_IN_USE) << outside;
        EXPECT_EQ(ReadHostFile(H("C/WORK/B.TXT")), "office") << outside;
        EXPECT_TRUE(HostExists(H("C/BC/C/WORK/B.TXT")));
    }

    // The resolved place decides the office path: the copy of C:\X.TXT named
    // through A\.. goes back to C, not to drive A.
    WriteHostFile(H("C/X.TXT"), "old");
    kwtest::SetHostMtime(H("C/X.TXT"), t0);
    WriteHostFile(H("C/BC/C/X.TXT"), "new");
    kwtest::SetHostMtime(H("C/BC/C/X.TXT"), t0 + 100);
    char root[] = "C:\\BC";
    EXPECT_EQ(back(root, "C:\\BC\\A\\..\\C\\X.TXT"), KWDLL_RETURN_DONE);
    EXPECT_EQ(ReadHostFile(H("C/X.TXT")), "new");
    EXPECT_FALSE(HostExists(H("C/BC/C/X.TXT")));
    EXPECT_TRUE(TreeOf(H("A")).empty());
    EXPECT_EQ(backForced(root, "C:BC\\C\\WORK\\.\\B.TXT"), KWDLL_RETURN_DONE);
    EXPECT_EQ(ReadHostFile(H("C/WORK/B.TXT")), "newer copy");
    // A doubled backslash after the drive-letter folder is one separator once
    // resolved: C:\X.TXT, the file that C:\\X.TXT names too.
    WriteHostFile(H("C/BC/C/X.TXT"), "newer again");
    kwtest::SetHostMtime(H("C/BC/C/X.TXT"), t0 + 200);
    EXPECT_EQ(back(root, "C:\\BC\\C\\\\X.TXT"), KWDLL_RETURN_DONE);
    EXPECT_EQ(ReadHostFile(H("C/X.TXT")), "newer again");
    EXPECT_FALSE(HostExists(H("C/BC/C/X.TXT")));

    // The root is not consulted at all: empty, another briefcase's, one that
    // takes no copies, each returns the copy as its own root would.
    const std::string roots[] = {"",     "A:\\OTHER",    "C:\\BC",
                                 "A:\\", "C:\\DEEP\\BC", "A:\\" + std::string(90, 'R')};
    for (const std::string& given : roots) {
        WriteHostFile(H("C/WORK/R.TXT"), "office " + given);
        kwtest::SetHostMtime(H("C/WORK/R.TXT"), t0);
        WriteHostFile(H("C/BC/C/WORK/R.TXT"), "copy " + given);
        kwtest::SetHostMtime(H("C/BC/C/WORK/R.TXT"), t0 + 100);
        std::string text = given;
        EXPECT_EQ(back(text.data(), "C:\\BC\\C\\WORK\\R.TXT"), KWDLL_RETURN_DONE) << given;
        EXPECT_EQ(ReadHostFile(H("C/WORK/R.TXT")), "copy " + given);
        EXPECT_FALSE(HostExists(H("C/BC/C/WORK/R.TXT"))) << given;
        // Forced, with no office file: made from the copy.
        kwtest::RemoveHostTree(H("C/WORK/R.TXT"));
        WriteHostFile(H("C/BC/C/WORK/R.TXT"), "forced " + given);
        text = given;
        EXPECT_EQ(backForced(text.data(), "C:\\BC\\C\\WORK\\R.TXT"), KWDLL_RETURN_DONE) << given;
        EXPECT_EQ(ReadHostFile(H("C/WORK/R.TXT")), "forced " + given);
    }
}

TEST_F(PathSafetyThroughDlopen, HostNamesThatAreNoDosNamesAreLeftOut) {
    Load();
    auto* addTree = Export<decltype(KWADDSUBDIRECTORIES)>("KWADDSUBDIRECTORIES");
    auto* count = Export<decltype(KWFILESINBRIEFCASE)>("KWFILESINBRIEFCASE");
    ASSERT_TRUE(addTree && count);
    WriteHostFile(H("C/W/S/GOOD.TXT"), "good");
    WriteHostFile(H("C/W/SECRET.TXT"), "top-level, never added");
    // As DOS paths these would name C:\W\SECRET.TXT and a file on drive B.
    WriteHostFile(H("C/W/S/a\\..\\..\\SECRET.TXT"), "hostile");
    WriteHostFile(H("C/W/S/b:c.txt"), "colon");
    char root[] = "A:\\BC";
    EXPECT_EQ(addTree(root, "C:\\W", "*.*"), 0);
    EXPECT_EQ(TreeOf(H("A/BC")), (std::set<std::string>{"C", "C/W", "C/W/S", "C/W/S/GOOD.TXT"}));

    // Planted in the briefcase, such a name is neither counted nor followed.
    WriteHostFile(H("A/BC/C/W/S/x\\..\\..\\..\\..\\..\\OUT.TXT"), "planted");
    EXPECT_EQ(count(root), 1u);
}

TEST_F(PathSafetyThroughDlopen, WalksDoNotFollowDirectoryLinks) {
    Load();
    auto* addTree = Export<decltype(KWADDSUBDIRECTORIES)>("KWADDSUBDIRECTORIES");
    auto* count = Export<decltype(KWFILESINBRIEFCASE)>("KWFILESINBRIEFCASE");
    auto* cleanup = Export<decltype(KWCLEANUPBRIEFCASE)>("KWCLEANUPBRIEFCASE");
    ASSERT_TRUE(addTree && count && cleanup);
    alarm(60);  // a loop that is followed never ends: fail instead of hanging

    // The office tree: two loops, a link up, a link to the briefcase, and a
    // link to a file, which stays a file.
    WriteHostFile(H("C/W/S/FILE.TXT"), "file");
    Link(".", "C/W/S/LOOP1");
    Link(".", "C/W/S/LOOP2");
    Link("..", "C/W/S/UP");
    Link(H("C/BC"), "C/W/S/TOBC");
    Link("FILE.TXT", "C/W/S/LINK.TXT");
    // An office folder with an empty subfolder, linked from the briefcase.
    WriteHostFile(H("C/OFFICE/KEEP.TXT"), "office");
    kwtest::MakeHostDirs(H("C/OFFICE/EMPTY"));
    WriteHostFile(H("C/BC/C/OLD/COPY.TXT"), "copy");
    Link(H("C/OFFICE"), "C/BC/C/OLD/OFFICE");
    Link(".", "C/BC/C/LOOP");

    char root[] = "C:\\BC";
    EXPECT_EQ(addTree(root, "C:\\W", "*.*"), 0);
    EXPECT_EQ(ReadHostFile(H("C/BC/C/W/S/LINK.TXT")), "file");
    EXPECT_FALSE(fs::is_symlink(H("C/BC/C/W/S/LINK.TXT")));
    EXPECT_EQ(TreeOf(H("C/BC")),
              (std::set<std::string>{"C", "C/LOOP@", "C/OLD", "C/OLD/COPY.TXT", "C/OLD/OFFICE@",
                                     "C/W", "C/W/S", "C/W/S/FILE.TXT", "C/W/S/LINK.TXT"}));

    EXPECT_EQ(count(root), 3u);  // not KEEP.TXT, not through the loop
    kwtest::RemoveHostTree(H("C/BC/C/OLD/COPY.TXT"));
    kwtest::RemoveHostTree(H("C/BC/C/W"));
    EXPECT_EQ(cleanup(root), 0);
    EXPECT_TRUE(fs::is_directory(H("C/OFFICE/EMPTY")));
    EXPECT_TRUE(fs::is_symlink(H("C/BC/C/OLD/OFFICE")));
    EXPECT_TRUE(fs::is_symlink(H("C/BC/C/LOOP")));
    alarm(0);
}

TEST_F(PathSafetyThroughDlopen, TreeExportEdges) {
    Load(H("A"));  // A:\ current, so C's current directory shows what a walk left
    auto* addTree = Export<decltype(KWADDSUBDIRECTORIES)>("KWADDSUBDIRECTORIES");
    auto* count = Export<decltype(KWFILESINBRIEFCASE)>("KWFILESINBRIEFCASE");
    auto* cleanup = Export<decltype(KWCLEANUPBRIEFCASE)>("KWCLEANUPBRIEFCASE");
    auto* add = Export<decltype(KWADDFILE)>("KWADDFILE");
    auto* makeDirectory = Export<decltype(KWCREATEDIRECTORY)>("KWCREATEDIRECTORY");
    ASSERT_TRUE(addTree && count && cleanup && add && makeDirectory);

    // The walk leaves the office drive's current directory at the directory
    // walked, not in its last subdirectory.
    WriteHostFile(H("C/D/PROBE.TXT"), "probe");
    WriteHostFile(H("C/D/SUB/X.TXT"), "x");
    char root[] = "A:\\BC";
    EXPECT_EQ(addTree(root, "C:\\D", "*.*"), 0);
    EXPECT_EQ(add(root, "C:PROBE.TXT"), KWDLL_ADD_DONE);
    EXPECT_EQ(ReadHostFile(H("A/BC/C/D/PROBE.TXT")), "probe");
    WriteHostFile(H("C/TOP.TXT"), "top");  // a drive alone is its root
    EXPECT_EQ(addTree(root, "C:", "*.*"), 0);
    EXPECT_EQ(add(root, "C:TOP.TXT"), KWDLL_ADD_DONE);
    EXPECT_EQ(ReadHostFile(H("A/BC/C/TOP.TXT")), "top");

    // Directory creation reports what it could not do.
    const struct {
        const char* path;
        uint16_t result;
    } creations[] = {
        {"C:\\NEW\\DEEP\\", 0},
        {"C:\\D\\PROBE.TXT\\INNER\\", 5},  // a file in the way
        {"Q:\\NEW\\", 15},                 // no such drive
    };
    for (const auto& c : creations) {
        EXPECT_EQ(makeDirectory(c.path), c.result) << c.path;
    }
    EXPECT_TRUE(fs::is_directory(H("C/NEW/DEEP")));

    // Roots the layout cannot hold are refused with the failure value, and
    // nothing is touched: one over 79 characters, and a bare drive.
    WriteHostFile(H("A/C/X.TXT"), "x");
    kwtest::MakeHostDirs(H("A/EMPTY"));
    const std::set<std::string> before = TreeOf(H("A"));
    for (const std::string& refused :
         {"A:\\" + std::string(77, 'R'), std::string("A:\\"), std::string("A:")}) {
        std::string text = refused;
        EXPECT_EQ(addTree(text.data(), "C:\\D", "*.*"), 7) << refused;
        EXPECT_EQ(cleanup(text.data()), 7) << refused;
        EXPECT_EQ(count(text.data()), 0u) << refused;
        EXPECT_EQ(add(text.data(), "C:\\D\\PROBE.TXT"), KWDLL_ADD_FAILED) << refused;
    }
    EXPECT_EQ(TreeOf(H("A")), before);

    // A root below a folder takes no copies: one made there could never come
    // back (its third piece, the root's own folder, would be read as the
    // drive). Nor does an empty root, whose copies would land in the current
    // drive's root. The adds refuse with their failure value and write
    // nothing; what only reads the briefcase still reads it.
    WriteHostFile(H("A/DEEP/BC/C/OLD.TXT"), "old");
    const std::set<std::string> beforeDeep = TreeOf(H("A"));
    auto* addForced = Export<decltype(KWADDFILETRUE)>("KWADDFILETRUE");
    ASSERT_NE(addForced, nullptr);
    for (const std::string& refused : {std::string("A:\\DEEP\\BC"), std::string("A:DEEP\\BC"),
                                       std::string("A:\\BC\\..\\DEEP\\BC\\"), std::string()}) {
        std::string text = refused;
        EXPECT_EQ(addTree(text.data(), "C:\\D", "*.*"), 7) << refused;
        text = refused;
        EXPECT_EQ(add(text.data(), "C:\\D\\PROBE.TXT"), KWDLL_ADD_FAILED) << refused;
        text = refused;
        EXPECT_EQ(addForced(text.data(), "C:\\D\\PROBE.TXT"), KWDLL_ADD_FAILED) << refused;
    }
    EXPECT_EQ(TreeOf(H("A")), beforeDeep);
    char deep[] = "A:\\DEEP\\BC";
    EXPECT_EQ(count(deep), 1u);
}

}  // namespace
