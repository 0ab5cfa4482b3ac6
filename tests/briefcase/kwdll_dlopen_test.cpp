// libkwdll.so as a foreign host meets it: dlopen, look each export up by
// name, call it. Nothing of the library's internals is linked in here.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>

#include "kwdll.h"
#include "support/host_files.h"

namespace {

namespace fs = std::filesystem;

// Every name the library may export. Any other defined dynamic symbol counts as leaked.
const std::set<std::string> kExportNames = {
    "WEP",
    "KWFILESINBRIEFCASE",
    "KWADDSUBDIRECTORIES",
    "KWDISKSPACEFREE",
    "KWCLEANUPBRIEFCASE",
    "KWDELETEFILE",
    "KWREMOVEDIRECTORY",
    "KWCREATEDIRECTORY",
    "KWCOMPAREFILES",
    "KWRETURNFILETRUE",
    "KWRETURNFILE",
    "KWADDFILETRUE",
    "KWADDFILE",
    "KWDLLVERSION",
    "KWDLLINIT",
};

// Two drives C and D on fresh directories, named to the library through
// KWDLL_DRIVES before it is loaded, and the library loaded once for all tests.
class LoadedLibrary : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        base_ = kwtest::MakeHostTempDir("kwdll-dlopen");
        fs::create_directories(base_ + "/C");
        fs::create_directories(base_ + "/D");
        const std::string drives = "C=" + base_ + "/C;D=" + base_ + "/D";
        ASSERT_EQ(setenv("KWDLL_DRIVES", drives.c_str(), 1), 0);
        // RTLD_NOW resolves every symbol at load, so a missing dependency fails here. RTLD_LOCAL
        // keeps the library's symbols out of the global scope.
        library_ = dlopen(KWDLL_PATH, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library_, nullptr) << dlerror();
    }
    static void TearDownTestSuite() {
        // dlclose returns 0 on success. The drive folders are removed only after the library is
        // unloaded.
        if (library_ != nullptr) {
            EXPECT_EQ(dlclose(library_), 0);
        }
        library_ = nullptr;
        kwtest::RemoveHostTree(base_);
    }
    // A failed ASSERT in SetUpTestSuite only ends that function, so each test checks the handle
    // again before calling through it.
    void SetUp() override { ASSERT_NE(library_, nullptr); }

    template <typename Function>
    static Function* Export(const char* name) {
        // Looks the name up in the loaded library and casts it to the declaration from kwdll.h. A
        // missing name records a failure with dlerror's text and gives null.
        void* symbol = dlsym(library_, name);
        EXPECT_NE(symbol, nullptr) << name << ": " << dlerror();
        return reinterpret_cast<Function*>(symbol);
    }
    // Host path under drive C's folder, to see what an export did there.
    static std::string C(const std::string& relative) { return base_ + "/C/" + relative; }

    static inline void* library_ = nullptr;
    static inline std::string base_;
};

TEST_F(LoadedLibrary, FrameExportsAnswerAsDocumented) {
    EXPECT_EQ(Export<decltype(KWDLLVERSION)>("KWDLLVERSION")(), 1);
    auto* init = Export<decltype(KWDLLINIT)>("KWDLLINIT");
    // KWDLLINIT is called twice to show that it can be repeated. The version is still 1
    // afterwards, and WEP answers 1 for any argument.
    init();
    init();
    EXPECT_EQ(Export<decltype(KWDLLVERSION)>("KWDLLVERSION")(), 1);
    EXPECT_EQ(Export<decltype(WEP)>("WEP")(0), 1);
    EXPECT_EQ(Export<decltype(WEP)>("WEP")(0xFFFF), 1);
}

TEST_F(LoadedLibrary, OnlyExportNamesLeaveTheLibrary) {
    FILE* pipe = popen("nm -D --defined-only '" KWDLL_PATH "'", "r");
    ASSERT_NE(pipe, nullptr);
    std::set<std::string> defined;
    char line[512];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        std::istringstream fields(line);
        std::string address, type, name;
        if (fields >> address >> type >> name) defined.insert(name);
    }
    // pclose gives nm's exit status, so a failed nm cannot leave an empty set that passes the leak
    // check.
    ASSERT_EQ(pclose(pipe), 0);
    for (const std::string& name : defined) {
        EXPECT_TRUE(kExportNames.contains(name)) << "leaked symbol " << name;
    }
    // Requiring these names too means an empty or wrong listing cannot pass the check above.
    for (const char* built : {"WEP", "KWDLLVERSION", "KWDLLINIT", "KWCREATEDIRECTORY",
                              "KWREMOVEDIRECTORY", "KWDISKSPACEFREE"}) {
        EXPECT_TRUE(defined.contains(built)) << built;
    }
    // Internal functions stay hidden even to a host that knows their names.
    for (const char* internal : {"_ZN5kwdll10LastStatusEv", "_ZN5kwdll13SetLastStatusENS_6StatusE",
                                 "_ZN8platform13GetDriveTableEv"}) {
        // dlsym on the handle sees only exported dynamic symbols, so null shows that these
        // internal functions stay hidden.
        EXPECT_EQ(dlsym(library_, internal), nullptr) << internal;
    }
}

TEST_F(LoadedLibrary, CreateDirectoryMakesTheDirectoryThatWouldHoldTheFile) {
    auto* create = Export<decltype(KWCREATEDIRECTORY)>("KWCREATEDIRECTORY");
    // The last backslash part is taken as a file name and dropped. "C:\MK1\B\FILE.TXT" makes
    // MK1/B, "C:\MK2\B" makes only MK2, and a trailing backslash keeps B. Null answers 0.
    EXPECT_EQ(create("C:\\MK1\\B\\FILE.TXT"), 0);
    EXPECT_TRUE(fs::is_directory(C("MK1/B")));
    EXPECT_FALSE(fs::exists(C("MK1/B/FILE.TXT")));
    EXPECT_EQ(create("C:\\MK2\\B"), 0);
    EXPECT_TRUE(fs::is_directory(C("MK2")));
    EXPECT_FALSE(fs::exists(C("MK2/B")));
    EXPECT_EQ(create("C:\\MK3\\B\\"), 0);
    EXPECT_TRUE(fs::is_directory(C("MK3/B")));
    EXPECT_EQ(create("D:\\OTHER\\"), 0);
    EXPECT_TRUE(fs::is_directory(base_ + "/D/OTHER"));
    EXPECT_EQ(create(nullptr), 0);
    // Refused before anything is made: the status number, not a DOS error.
    const std::string overlong = "C:\\MK4\\" + std::string(250, 'L') + "\\";
    // A name of more than 250 characters answers 1 and makes nothing, not even MK4.
    EXPECT_EQ(create(overlong.c_str()), 1);
    EXPECT_FALSE(fs::exists(C("MK4")));
}

TEST_F(LoadedLibrary, RemoveDirectoryKeepsDirectoriesThatHoldFiles) {
    auto* remove = Export<decltype(KWREMOVEDIRECTORY)>("KWREMOVEDIRECTORY");
    kwtest::WriteHostFile(C("RM/FULL/KEEP.TXT"), "x");
    fs::create_directories(C("RM/EMPTY"));
    // A folder holding a file, a missing folder and null all answer 7, and the file stays. Only
    // the empty folder is removed, with 0.
    EXPECT_EQ(remove("C:\\RM\\FULL"), 7);
    EXPECT_TRUE(fs::exists(C("RM/FULL/KEEP.TXT")));
    EXPECT_EQ(remove("C:\\RM\\EMPTY"), 0);
    EXPECT_FALSE(fs::exists(C("RM/EMPTY")));
    EXPECT_EQ(remove("C:\\RM\\NONE"), 7);
    EXPECT_EQ(remove(nullptr), 7);
}

TEST_F(LoadedLibrary, DiskSpaceFreeReadsTheFirstCharacter) {
    auto* diskFree = Export<decltype(KWDISKSPACEFREE)>("KWDISKSPACEFREE");
    const uint32_t upper = diskFree("C:\\");
    EXPECT_GT(upper, 0u);
    // Free space moves under other writers; a close figure is the same figure.
    const uint32_t lower = diskFree("c:\\");
    EXPECT_LT(upper > lower ? upper - lower : lower - upper, 64u * 1024 * 1024);
    // Empty text, an unmapped Q, '@' and null each give 0.
    EXPECT_EQ(diskFree(""), 0u);
    EXPECT_EQ(diskFree("Q:\\"), 0u);
    // '@' gives drive number 0, the query's "current drive", but names none.
    EXPECT_EQ(diskFree("@"), 0u);
    EXPECT_EQ(diskFree(nullptr), 0u);
}

}  // namespace
