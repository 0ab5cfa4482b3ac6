// The drive table's text: parsing only, no file system asked.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/drives.h"

namespace {

using platform::ParseDriveTable;

// Letters in either case fill the same slot, 'c' giving roots[2]. Spaces around entries are
// trimmed, empty entries between semicolons are skipped, doubled and trailing slashes are dropped,
// and "/" stays as it is. Letters not listed, such as A:, stay empty.
TEST(ParseDriveTable, AcceptsBothLetterCasesAndNormalisesRoots) {
    std::string error;
    const auto table = ParseDriveTable("c=/srv//office/;D=/media/stick ; ;z=/", &error);
    ASSERT_TRUE(table) << error;
    EXPECT_EQ(table->roots[2], "/srv/office");
    EXPECT_EQ(table->roots[3], "/media/stick");
    EXPECT_EQ(table->roots[25], "/");
    EXPECT_TRUE(table->roots[0].empty());
}

// Text that is empty or only spaces maps C: to the host root and every other letter to nothing.
TEST(ParseDriveTable, EmptyTextMeansCOnRoot) {
    for (const char* text : {"", "  "}) {
        const auto table = ParseDriveTable(text);
        ASSERT_TRUE(table) << '"' << text << '"';
        EXPECT_EQ(table->roots[2], "/");
        for (size_t d = 0; d < table->roots.size(); ++d)
            if (d != 2) {
                EXPECT_TRUE(table->roots[d].empty());
            }
    }
}

TEST(ParseDriveTable, RefusesBadEntriesWithAReason) {
    // In turn: a relative root, a digit for a letter, ':' instead of '=', C: given twice in
    // different cases, two letters, and an empty root; each fails and fills the error text.
    for (const char* text : {"C=relative/dir", "1=/tmp", "C:/tmp", "C=/a;c=/b", "CC=/tmp", "C="}) {
        std::string error;
        EXPECT_FALSE(ParseDriveTable(text, &error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
}

TEST(ParseDriveTable, ProblemsNameEveryBadEntryAndNoGoodOne) {
    // Four of the five entries are bad. Each problem quotes its entry trimmed of spaces, in the
    // order given, and d=/again is reported as a second mapping because D=/fine came first.
    const std::vector<std::string> problems =
        platform::DriveTableProblems("C:/tmp; D=/fine ;E=relative;d=/again;7=/x");
    ASSERT_EQ(problems.size(), 4u);
    EXPECT_NE(problems[0].find("'C:/tmp'"), std::string::npos) << problems[0];
    EXPECT_NE(problems[1].find("'E=relative'"), std::string::npos) << problems[1];
    EXPECT_NE(problems[2].find("'d=/again'"), std::string::npos) << problems[2];
    EXPECT_NE(problems[2].find("D: is mapped twice"), std::string::npos) << problems[2];
    EXPECT_NE(problems[3].find("'7=/x'"), std::string::npos) << problems[3];
    EXPECT_TRUE(platform::DriveTableProblems("c=/a;D=/b").empty());
    EXPECT_TRUE(platform::DriveTableProblems("").empty());
}

}  // namespace
