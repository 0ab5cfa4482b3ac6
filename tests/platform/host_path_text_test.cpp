// Host path text in both styles, whichever system runs the test: the two
// differ in separators, roots and case, and one implementation serves both.
#include "platform/host_path_text.h"

#include <gtest/gtest.h>

namespace {

using platform::HostStyle;
namespace text = platform::host_text;

// These short aliases keep each table row on one line.
constexpr HostStyle kPosix = HostStyle::kPosix;
constexpr HostStyle kWindows = HostStyle::kWindows;

// The rows fix where the styles differ. POSIX ignores a trailing separator ("/a/b/" has base "b"),
// but Windows does not ("C:\a\" has base ""). A lone relative name has parent "/" in POSIX and ""
// in Windows. A share "\\srv\share\" behaves as a root, so it is its own parent.
TEST(HostPathText, ParentAndBaseName) {
    const struct {
        HostStyle style;
        const char* path;
        const char* parent;
        const char* base;
    } cases[] = {
        {kPosix, "/a/b/c", "/a/b", "c"},
        {kPosix, "/a", "/", "a"},
        {kPosix, "/", "/", ""},
        {kPosix, "/a/b/", "/a/b", "b"},
        {kPosix, "a/b", "a", "b"},
        {kPosix, "a", "/", "a"},
        {kPosix, "/a\\b", "/", "a\\b"},  // a backslash is part of a POSIX name
        {kWindows, "C:\\a\\b", "C:\\a", "b"},
        {kWindows, "C:\\a", "C:\\", "a"},
        {kWindows, "C:\\", "C:\\", ""},
        {kWindows, "C:/a/b", "C:/a", "b"},
        {kWindows, "C:\\a\\", "C:\\a", ""},
        {kWindows, "\\\\srv\\share\\x", "\\\\srv\\share\\", "x"},
        {kWindows, "\\\\srv\\share\\", "\\\\srv\\share\\", ""},
        {kWindows, "a", "", "a"},
    };
    for (const auto& c : cases) {
        // The flag only labels failure messages, since a path alone does not show which style was
        // tested.
        const bool windows = c.style == kWindows;
        EXPECT_EQ(text::Parent(c.path, c.style), c.parent) << c.path << " windows=" << windows;
        EXPECT_EQ(text::BaseName(c.path, c.style), c.base) << c.path << " windows=" << windows;
    }
}

// A root is an absolute path with nothing after its root part. In POSIX "//" is absolute but not a
// root, and "C:\" is not absolute. In Windows a bare "C:" is neither, "/a" is not absolute, and a
// share is a root with or without a trailing separator.
TEST(HostPathText, RootsAndJoin) {
    const struct {
        HostStyle style;
        const char* path;
        bool absolute;
        bool root;
    } roots[] = {
        {kPosix, "/", true, true},
        {kPosix, "//", true, false},
        {kPosix, "/a", true, false},
        {kPosix, "a/b", false, false},
        {kPosix, "C:\\", false, false},
        {kPosix, "", false, false},
        {kWindows, "C:\\", true, true},
        {kWindows, "C:/", true, true},
        {kWindows, "C:", false, false},
        {kWindows, "C:\\a", true, false},
        {kWindows, "/a", false, false},
        {kWindows, "\\\\srv\\share", true, true},
        {kWindows, "\\\\srv\\share\\", true, true},
        {kWindows, "\\\\srv\\share\\a", true, false},
    };
    for (const auto& c : roots) {
        EXPECT_EQ(text::IsAbsolute(c.path, c.style), c.absolute) << c.path;
        EXPECT_EQ(text::IsRoot(c.path, c.style), c.root) << c.path;
    }

    // An empty directory yields a separator plus the name in each style. POSIX treats the
    // backslash in "/a\" as part of the name, so it still adds "/". Windows keeps a trailing
    // separator of either kind, adding none.
    const struct {
        HostStyle style;
        const char* directory;
        const char* name;
        const char* joined;
    } joins[] = {
        {kPosix, "/a", "b", "/a/b"},
        {kPosix, "/", "b", "/b"},
        {kPosix, "", "b", "/b"},
        {kPosix, "/a\\", "b", "/a\\/b"},
        {kWindows, "C:\\a", "b", "C:\\a\\b"},
        {kWindows, "C:\\", "b", "C:\\b"},
        {kWindows, "C:/a/", "b", "C:/a/b"},
        {kWindows, "", "b", "\\b"},
    };
    for (const auto& c : joins)
        EXPECT_EQ(text::Join(c.directory, c.name, c.style), c.joined) << c.directory;
}

// Windows compares ignoring case, drive letter included, and takes "/" and "\" alike wherever they
// appear. POSIX is case-sensitive, and "/a\b" is a single name in the root, so it is not below
// "/a". A path on another drive is never below.
TEST(HostPathText, LiesBelowFollowsEachStylesCaseAndSeparators) {
    const struct {
        HostStyle style;
        const char* inner;
        const char* outer;
        bool below;
    } cases[] = {
        {kPosix, "/a/b", "/a", true},
        {kPosix, "/A/b", "/a", false},
        {kPosix, "/a\\b", "/a", false},
        {kPosix, "/ab", "/a", false},
        {kPosix, "/a", "/", true},
        {kPosix, "/", "/", false},
        {kWindows, "c:\\A\\b", "C:\\a", true},
        {kWindows, "C:\\a/b", "C:\\a", true},
        {kWindows, "C:/a/b", "C:\\a", true},
        {kWindows, "C:\\ab", "C:\\a", false},
        {kWindows, "C:\\a", "C:\\", true},
        {kWindows, "C:\\a", "C:\\a", false},
        {kWindows, "D:\\a", "C:\\", false},
    };
    for (const auto& c : cases) {
        // The message names both paths, because one table covers both styles.
        EXPECT_EQ(text::LiesBelow(c.inner, c.outer, c.style), c.below)
            << c.inner << " below " << c.outer;
    }
}

}  // namespace
