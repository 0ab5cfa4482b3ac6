/*
 * Runs platform::MatchesWildcard over a table of pattern, name and expected result. The rows show
 * that matching ignores case, that "?" takes exactly one character, and that a trailing "." or
 * ".*" also matches a name with no extension.
 */
#include <gtest/gtest.h>

#include "platform/directory.h"

namespace {

using platform::MatchesWildcard;

TEST(MatchesWildcard, DosRules) {
    const struct {
        const char* pattern;
        const char* name;
        bool match;
    } cases[] = {
        {"*.*", "REPORT.DOC", true},
        {"*.*", "README", true},
        {"*.*", ".", true},
        {"*.*", "a.b.c", true},
        {"*", "REPORT.DOC", true},
        {"*.TXT", "notes.txt", true},
        {"*.TXT", "notes.txt.bak", false},
        {"*.TXT", "TXT", false},
        {"?.C", "A.C", true},
        {"?.C", "AB.C", false},
        {"?.C", ".C", false},
        {"REP??T.*", "report.doc", true},
        {"REPORT.*", "REPORT", true},
        {"REPORT.", "REPORT", true},
        {"REPORT.", "REPORT.DOC", false},
        {"a*b*c", "aXXbYYc", true},
        {"a*b*c", "aXXbYY", false},
        {"exact.name", "EXACT.NAME", true},
        {"", "", true},
        {"", "x", false},
    };
    // Each failure names its pattern and name, so the failing row is known without an index.
    for (const auto& c : cases)
        EXPECT_EQ(MatchesWildcard(c.pattern, c.name), c.match) << c.pattern << " vs " << c.name;
}

}  // namespace
