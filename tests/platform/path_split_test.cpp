/*
 * This table test covers SplitPath, which divides path text into drive, directory, name and
 * extension. The rows show that leading blanks are skipped and the directory keeps its trailing
 * separator of either kind. A final "." or ".." stays in the directory with an empty name, and the
 * extension starts at the last dot of the final component. A name that begins with its only dot is
 * all extension, and an empty path gives four empty parts.
 */
#include "platform/path_split.h"

#include <gtest/gtest.h>

namespace {

TEST(SplitPath, Table) {
    const struct {
        const char* path;
        const char* drive;
        const char* directory;
        const char* name;
        const char* extension;
    } cases[] = {
        {"C:\\A\\B\\FILE.TXT", "C:", "\\A\\B\\", "FILE", ".TXT"},
        {"C:\\A\\B", "C:", "\\A\\", "B", ""},
        {"C:\\A\\B\\", "C:", "\\A\\B\\", "", ""},
        {"FILE.TXT", "", "", "FILE", ".TXT"},
        {"   C:/x/y.z", "C:", "/x/", "y", ".z"},
        {"C:FILE", "C:", "", "FILE", ""},
        {"C:\\A\\..", "C:", "\\A\\..", "", ""},
        {"C:\\A\\.", "C:", "\\A\\.", "", ""},
        {"..", "", "..", "", ""},
        {"dir.d\\archive.tar.gz", "", "dir.d\\", "archive.tar", ".gz"},
        {"C:\\Long Directory Name\\A quarterly report.docx", "C:", "\\Long Directory Name\\",
         "A quarterly report", ".docx"},
        {"\\.profile", "", "\\", "", ".profile"},
        {"", "", "", "", ""},
    };
    // Each part is checked separately, so a failing row points to the one part that differs.
    for (const auto& c : cases) {
        const platform::PathParts parts = platform::SplitPath(c.path);
        EXPECT_EQ(parts.drive, c.drive) << c.path;
        EXPECT_EQ(parts.directory, c.directory) << c.path;
        EXPECT_EQ(parts.name, c.name) << c.path;
        EXPECT_EQ(parts.extension, c.extension) << c.path;
    }
}

}  // namespace
