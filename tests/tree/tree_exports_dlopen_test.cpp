// The four tree exports as a foreign host meets them: libkwdll.so loaded with
// dlopen, drives named through KWDLL_DRIVES, exports looked up by name.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "kwdll.h"
#include "support/host_files.h"

namespace {

TEST(TreeExportsThroughDlopen, AddCountDeleteCleanup) {
    const std::string base = kwtest::MakeHostTempDir("kwtree-dlopen");
    kwtest::MakeHostDirs(base + "/A/BC");
    kwtest::WriteHostFile(base + "/C/W/TOP.TXT", "top");
    kwtest::WriteHostFile(base + "/C/W/A/ONE.TXT", "one");
    kwtest::WriteHostFile(base + "/C/W/A/A1/TWO.TXT", "two");
    kwtest::MakeHostDirs(base + "/C/W/EMPTY");
    const std::string drives = "C=" + base + "/C;A=" + base + "/A";
    // The drive map goes in before the library is loaded, as drive=host-path pairs separated by
    // ';', overwriting any earlier value.
    ASSERT_EQ(setenv("KWDLL_DRIVES", drives.c_str(), 1), 0);

    // RTLD_NOW resolves every symbol at load time, so a missing dependency fails here rather than
    // at the first call.
    void* library = dlopen(KWDLL_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    // Casting to the decltype of the header's declaration makes each call through the pointer use
    // the header's exact signature.
    auto* add =
        reinterpret_cast<decltype(KWADDSUBDIRECTORIES)*>(dlsym(library, "KWADDSUBDIRECTORIES"));
    auto* count =
        reinterpret_cast<decltype(KWFILESINBRIEFCASE)*>(dlsym(library, "KWFILESINBRIEFCASE"));
    auto* remove = reinterpret_cast<decltype(KWDELETEFILE)*>(dlsym(library, "KWDELETEFILE"));
    auto* cleanup =
        reinterpret_cast<decltype(KWCLEANUPBRIEFCASE)*>(dlsym(library, "KWCLEANUPBRIEFCASE"));
    ASSERT_TRUE(add && count && remove && cleanup);

    // A writable array, because the export trims the trailing backslash in place.
    char root[] = "A:\\BC\\";
    EXPECT_EQ(add(root, "C:\\W", "*.*"), 0);
    EXPECT_STREQ(root, "A:\\BC");
    EXPECT_TRUE(kwtest::HostExists(base + "/A/BC/C/W/A/A1/TWO.TXT"));
    EXPECT_FALSE(kwtest::HostExists(base + "/A/BC/C/W/TOP.TXT"));
    // Only ONE.TXT and TWO.TXT: TOP.TXT sits directly in W, and EMPTY holds nothing.
    EXPECT_EQ(count(root), 2u);

    remove("A:\\BC\\C\\W\\A\\A1\\TWO.TXT");
    EXPECT_EQ(count(root), 1u);
    // Deleting TWO.TXT left A1 empty, so cleanup removes that directory.
    EXPECT_EQ(cleanup(root), 0);
    EXPECT_FALSE(kwtest::HostExists(base + "/A/BC/C/W/A/A1"));
    EXPECT_TRUE(kwtest::HostExists(base + "/A/BC/C/W/A/ONE.TXT"));

    EXPECT_EQ(dlclose(library), 0);
    unsetenv("KWDLL_DRIVES");
    kwtest::RemoveHostTree(base);
}

}  // namespace
