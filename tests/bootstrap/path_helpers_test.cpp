/*
 * Checks FileNamePart, ExtensionPart and HasWildcard against a table of DOS and native paths. The
 * first two return offsets, so each case passes the offset to substr and compares the text. An
 * offset equal to the length gives "", as for the extension of "C:FILE".
 */
#include "bootstrap/path_helpers.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using bootstrap::ExtensionPart;
using bootstrap::FileNamePart;
using bootstrap::HasWildcard;

TEST(PathHelpers, PartsOfDosAndNativePaths) {
    struct Case {
        std::string path;
        std::string fileName;   // text from FileNamePart
        std::string extension;  // text from ExtensionPart
        bool wildcard;
    };
    const Case cases[] = {
        {"C:\\DIR\\FILE.EXT", "FILE.EXT", ".EXT", false},
        {"C:FILE", "FILE", "", false},
        {"FILE", "FILE", "", false},
        {"C:\\DIR.X\\FILE", "FILE", "", false},  // a directory's dot does not count
        {"A.B.C", "A.B.C", ".B.C", false},       // the first dot of the name
        {"A:\\START.V2.EXE", "START.V2.EXE", ".V2.EXE", false},
        {"/media/cd.rom/setup.exe", "setup.exe", ".exe", false},
        {"/mixed\\sep/name", "name", "", false},
        {"/dir/", "", "", false},
        {"C:\\D*R\\FILE", "FILE", "", false},  // wildcards in directories do not count
        {"C:\\DIR\\*.EXE", "*.EXE", ".EXE", true},
        {"/tmp/a?c", "a?c", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Both slash and backslash end the directory part, as the mixed-separator row shows; for
        // "/dir/" the name is empty.
        EXPECT_EQ(c.path.substr(FileNamePart(c.path)), c.fileName);
        EXPECT_EQ(c.path.substr(ExtensionPart(c.path)), c.extension);
        // Only the name part is checked for wildcards: "C:\\D*R\\FILE" contains a star yet reports
        // false.
        EXPECT_EQ(HasWildcard(c.path), c.wildcard);
    }
}

}  // namespace
