// KWDLL.dll as a Windows host meets it: LoadLibrary, each export looked up by
// name and by ordinal, and the file operations on drive T:, which the test
// runner maps to a folder (Wine: a dosdevices link). Nothing of the library's
// internals is linked in here.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "kwdll.h"
#include "support/host_files.h"

namespace {

const std::vector<std::pair<const char*, int>> kExports = {
    {"WEP", KWDLL_ORDINAL_WEP},
    {"KWFILESINBRIEFCASE", KWDLL_ORDINAL_KWFILESINBRIEFCASE},
    {"KWADDSUBDIRECTORIES", KWDLL_ORDINAL_KWADDSUBDIRECTORIES},
    {"KWDISKSPACEFREE", KWDLL_ORDINAL_KWDISKSPACEFREE},
    {"KWCLEANUPBRIEFCASE", KWDLL_ORDINAL_KWCLEANUPBRIEFCASE},
    {"KWDELETEFILE", KWDLL_ORDINAL_KWDELETEFILE},
    {"KWREMOVEDIRECTORY", KWDLL_ORDINAL_KWREMOVEDIRECTORY},
    {"KWCREATEDIRECTORY", KWDLL_ORDINAL_KWCREATEDIRECTORY},
    {"KWCOMPAREFILES", KWDLL_ORDINAL_KWCOMPAREFILES},
    {"KWRETURNFILETRUE", KWDLL_ORDINAL_KWRETURNFILETRUE},
    {"KWRETURNFILE", KWDLL_ORDINAL_KWRETURNFILE},
    {"KWADDFILETRUE", KWDLL_ORDINAL_KWADDFILETRUE},
    {"KWADDFILE", KWDLL_ORDINAL_KWADDFILE},
    {"KWDLLVERSION", KWDLL_ORDINAL_KWDLLVERSION},
    {"KWDLLINIT", KWDLL_ORDINAL_KWDLLINIT},
};

class LoadedLibrary : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        library_ = ::LoadLibraryA(KWDLL_PATH);
        ASSERT_NE(library_, nullptr) << "LoadLibrary failed: " << ::GetLastError();
    }
    static void TearDownTestSuite() {
        if (library_ != nullptr) {
            EXPECT_TRUE(::FreeLibrary(library_));
        }
        library_ = nullptr;
    }
    void SetUp() override {
        ASSERT_NE(library_, nullptr);
        dir_ = kwtest::MakeHostTempDir("kwdll");
        ASSERT_EQ(dir_.substr(0, 3), "T:\\") << "drive T: is not mapped (scripts/wine-run maps it)";
        // A briefcase root is one folder below a drive's root (the office
        // path is read from the third piece of a copy's path).
        root_ = dir_ + "BC";
        office_ = dir_ + "\\WORK";
        kwtest::MakeHostDirs(root_);
    }
    void TearDown() override {
        kwtest::RemoveHostTree(dir_);
        kwtest::RemoveHostTree(root_);
    }

    // By name; the ordinal must lead to the same function.
    template <typename Function>
    static Function* Export(const char* name) {
        return As<Function>(::GetProcAddress(library_, name));
    }
    // A looked-up address as the function kwdll.h declares (through void*: a
    // FARPROC has no arguments of its own).
    template <typename Function>
    static Function* As(FARPROC address) {
        return reinterpret_cast<Function*>(reinterpret_cast<void*>(address));
    }

    // A mutable root text, as the exports take it.
    std::vector<char> Root() const { return {root_.begin(), root_.end() + 1}; }
    // Where the briefcase keeps the copy of an office file on T:.
    std::string CopyOf(const std::string& officeFile) const {
        return root_ + "\\T" + officeFile.substr(2);
    }

    static inline HMODULE library_ = nullptr;
    std::string dir_, root_, office_;
};

TEST_F(LoadedLibrary, EveryExportHasItsNameAndItsOrdinal) {
    for (const auto& [name, ordinal] : kExports) {
        const FARPROC byName = ::GetProcAddress(library_, name);
        const FARPROC byOrdinal =
            ::GetProcAddress(library_, MAKEINTRESOURCEA(static_cast<WORD>(ordinal)));
        EXPECT_NE(byName, nullptr) << name;
        EXPECT_EQ(byName, byOrdinal) << name << " @" << ordinal;
    }
    // Ordinal 3 belongs to no export.
    EXPECT_EQ(::GetProcAddress(library_, MAKEINTRESOURCEA(3)), nullptr);
    // Internal names stay inside.
    EXPECT_EQ(::GetProcAddress(library_, "_ZN5kwdll10LastStatusEv"), nullptr);
}

TEST_F(LoadedLibrary, FrameExportsAnswerAsDocumented) {
    auto* version = As<decltype(KWDLLVERSION)>(
        ::GetProcAddress(library_, MAKEINTRESOURCEA(KWDLL_ORDINAL_KWDLLVERSION)));
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version(), 1);
    auto* init = Export<decltype(KWDLLINIT)>("KWDLLINIT");
    init();
    init();
    EXPECT_EQ(Export<decltype(WEP)>("WEP")(0xFFFF), 1);
}

TEST_F(LoadedLibrary, AddReturnAndCompareOnAMappedDrive) {
    auto* add = Export<decltype(KWADDFILE)>("KWADDFILE");
    auto* addForced = Export<decltype(KWADDFILETRUE)>("KWADDFILETRUE");
    auto* giveBack = Export<decltype(KWRETURNFILE)>("KWRETURNFILE");
    auto* compare = Export<decltype(KWCOMPAREFILES)>("KWCOMPAREFILES");
    const std::string office = office_ + "\\Report.doc";
    kwtest::WriteHostFile(office, kwtest::Pattern(100000));
    kwtest::SetHostMtime(office, 1500000000);

    std::vector<char> root = Root();
    root.insert(root.end() - 1, '\\');  // one trailing backslash is dropped, in place
    EXPECT_EQ(add(root.data(), office.c_str()), KWDLL_ADD_DONE);
    EXPECT_EQ(std::string(root.data()), root_);
    const std::string copy = CopyOf(office);
    ASSERT_TRUE(kwtest::HostExists(copy)) << copy;
    EXPECT_EQ(kwtest::ReadHostFile(copy), kwtest::Pattern(100000));
    EXPECT_EQ(kwtest::GetHostMtime(copy), 1500000000);
    // The temporary name of the copy is gone.
    EXPECT_EQ(add(Root().data(), office.c_str()), KWDLL_ADD_FAILED);  // identical
    EXPECT_EQ(compare(Root().data(), office.c_str(), copy.c_str()), KWDLL_COMPARE_IDENTICAL);

    // A newer office file: unforced add refuses, forced add replaces.
    kwtest::WriteHostFile(office, "new text");
    kwtest::SetHostMtime(office, 1600000000);
    EXPECT_EQ(add(Root().data(), office.c_str()), KWDLL_ADD_OFFICE_NEWER);
    EXPECT_EQ(compare(Root().data(), office.c_str(), copy.c_str()), KWDLL_COMPARE_OFFICE_NEWER);
    EXPECT_EQ(addForced(Root().data(), office.c_str()), KWDLL_ADD_DONE);
    EXPECT_EQ(kwtest::ReadHostFile(copy), "new text");

    // Edited in the briefcase, then returned to the office.
    kwtest::WriteHostFile(copy, "edited away");
    kwtest::SetHostMtime(copy, 1700000000);
    EXPECT_EQ(giveBack(Root().data(), copy.c_str()), KWDLL_RETURN_DONE);
    EXPECT_EQ(kwtest::ReadHostFile(office), "edited away");
    EXPECT_EQ(kwtest::GetHostMtime(office), 1700000000);

    EXPECT_EQ(compare(Root().data(), (office_ + "\\NONE.DOC").c_str(), copy.c_str()),
              KWDLL_COMPARE_FIRST_UNOPENABLE);
    EXPECT_EQ(compare(Root().data(), office.c_str(), (office_ + "\\NONE.DOC").c_str()),
              KWDLL_COMPARE_SECOND_UNOPENABLE);
}

TEST_F(LoadedLibrary, NamesTakeTheCaseTheFileSystemHolds) {
    // Windows folds case: the office file named in another case is the same
    // file, and its copy is made under the name the folder lists.
    auto* add = Export<decltype(KWADDFILE)>("KWADDFILE");
    kwtest::WriteHostFile(office_ + "\\MixedCase.txt", "x");
    const std::string asTyped = office_ + "\\MIXEDCASE.TXT";
    EXPECT_EQ(add(Root().data(), asTyped.c_str()), KWDLL_ADD_DONE);
    EXPECT_TRUE(kwtest::HostExists(CopyOf(office_ + "\\MixedCase.txt")));
    EXPECT_EQ(add(Root().data(), (office_ + "\\mixedcase.TXT").c_str()), KWDLL_ADD_FAILED);
}

TEST_F(LoadedLibrary, TreesAreAddedCountedAndCleanedUp) {
    auto* addTree = Export<decltype(KWADDSUBDIRECTORIES)>("KWADDSUBDIRECTORIES");
    auto* count = Export<decltype(KWFILESINBRIEFCASE)>("KWFILESINBRIEFCASE");
    auto* cleanup = Export<decltype(KWCLEANUPBRIEFCASE)>("KWCLEANUPBRIEFCASE");
    auto* deleteFile = Export<decltype(KWDELETEFILE)>("KWDELETEFILE");
    for (const char* name :
         {"\\TOP.TXT", "\\A\\ONE.TXT", "\\A\\TWO.DOC", "\\A\\B\\THREE.TXT", "\\C\\D\\FOUR.TXT"})
        kwtest::WriteHostFile(office_ + name, name);
    EXPECT_EQ(count(Root().data()), 0u);
    // The pattern chooses the subdirectories walked too, as a DOS search does.
    EXPECT_EQ(addTree(Root().data(), office_.c_str(), "*.*"), 0);
    EXPECT_EQ(count(Root().data()), 4u);
    EXPECT_FALSE(kwtest::HostExists(CopyOf(office_ + "\\TOP.TXT")));  // only below it
    EXPECT_EQ(kwtest::ReadHostFile(CopyOf(office_ + "\\C\\D\\FOUR.TXT")), "\\C\\D\\FOUR.TXT");

    const std::string four = CopyOf(office_ + "\\C\\D\\FOUR.TXT");
    deleteFile(four.c_str());
    EXPECT_FALSE(kwtest::HostExists(four));
    EXPECT_EQ(count(Root().data()), 3u);
    EXPECT_EQ(cleanup(Root().data()), 0);
    EXPECT_FALSE(kwtest::HostExists(CopyOf(office_ + "\\C")));
    EXPECT_TRUE(kwtest::HostExists(CopyOf(office_ + "\\A\\B\\THREE.TXT")));
}

TEST_F(LoadedLibrary, DirectoriesAndFreeSpaceOnRealDrives) {
    auto* create = Export<decltype(KWCREATEDIRECTORY)>("KWCREATEDIRECTORY");
    auto* remove = Export<decltype(KWREMOVEDIRECTORY)>("KWREMOVEDIRECTORY");
    auto* diskFree = Export<decltype(KWDISKSPACEFREE)>("KWDISKSPACEFREE");
    EXPECT_EQ(create((dir_ + "\\MK\\B\\FILE.TXT").c_str()), 0);
    EXPECT_TRUE(kwtest::HostExists(dir_ + "\\MK\\B"));
    EXPECT_FALSE(kwtest::HostExists(dir_ + "\\MK\\B\\FILE.TXT"));
    kwtest::WriteHostFile(dir_ + "\\MK\\KEEP.TXT", "x");
    EXPECT_EQ(remove((dir_ + "\\MK").c_str()), 7);
    kwtest::MakeHostDirs(dir_ + "\\RM\\EMPTY");
    EXPECT_EQ(remove((dir_ + "\\RM\\EMPTY").c_str()), 0);
    EXPECT_FALSE(kwtest::HostExists(dir_ + "\\RM\\EMPTY"));

    // Capped below 2 GiB, and 0 for a letter the system does not have.
    const uint32_t free = diskFree("T:\\");
    EXPECT_GT(free, 0u);
    EXPECT_LE(free, 65535u * 64u * 512u);
    EXPECT_EQ(diskFree("Q:\\"), 0u);
}

}  // namespace
