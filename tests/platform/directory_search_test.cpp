/*
 * Tests platform::DirectorySearch, whose First takes a DOS pattern and attribute filter and whose
 * Next walks the matches, over a fixture drive C holding mixed-case files, a dot file and
 * subdirectories. The cases cover byte-wise order and dot entries, case-insensitive and relative
 * patterns, filter bits, stored DOS attributes, sizes and stamps, result codes with their system
 * causes, symbolic links, temporary copy names kept apart in Reserved, host names that cannot be
 * DOS names kept in Unnamable, and the fact that each search is a snapshot taken by First. Names
 * collects one whole search as a list of names.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/cause.h"
#include "platform/directory.h"
#include "platform/drives.h"
#include "platform/packed_date.h"
#include "platform/replacement.h"
#include "support/host_files.h"
#include "support/temp_drives.h"

namespace {

using platform::DirectorySearch;
using platform::FindEntry;

// Runs First, then Next until any error. When First succeeded, or the caller did not ask for its
// code, the run must end in kNoMoreFiles; when First failed the caller checks the code it gets
// through `first`.
std::vector<std::string> Names(const std::string& pattern, uint8_t filter,
                               platform::DosError* first = nullptr) {
    DirectorySearch search;
    FindEntry entry;
    std::vector<std::string> names;
    platform::DosError rc = search.First(pattern, filter, entry);
    if (first != nullptr) *first = rc;
    while (rc == platform::DosError::kNone) {
        names.push_back(entry.name);
        rc = search.Next(entry);
    }
    if (first == nullptr || *first == platform::DosError::kNone) {
        EXPECT_EQ(rc, platform::DosError::kNoMoreFiles) << pattern;
    }
    return names;
}

using List = std::vector<std::string>;

// A fresh drive C for every test. The file sizes of 2, 1, 3 and 0 bytes are what later size checks
// read.
class DirectorySearchTest : public ::testing::Test {
  protected:
    void SetUp() override {
        kwtest::WriteHostFile(C("Dir/b.txt"), "bb");
        kwtest::WriteHostFile(C("Dir/A.TXT"), "a");
        kwtest::WriteHostFile(C("Dir/c.doc"), "ccc");
        kwtest::WriteHostFile(C("Dir/README"), "");
        kwtest::WriteHostFile(C("Dir/.hidden"), "h");
        kwtest::MakeHostDirs(C("Dir/Sub"));
        kwtest::WriteHostFile(C("top.txt"), "t");
        kwtest::MakeHostDirs(C("Top"));
    }
    // Host paths use '/' beneath drive C's host directory.
    std::string C(std::string_view relative) const { return drives_.HostPath('C', relative); }
    kwtest::TempDrives drives_{'C'};
};

// Uppercase bytes sort before lowercase, so "Sub" precedes "b.txt". The pattern's "DIR" still
// finds the host directory "Dir".
TEST_F(DirectorySearchTest, OrderAndDotEntries) {
    // Byte-wise ascending ("A.TXT" before "README" before "b.txt"), "." and ".." first.
    EXPECT_EQ(Names("C:\\DIR\\*.*", 0x10),
              (List{".", "..", "A.TXT", "README", "Sub", "b.txt", "c.doc"}));
    // The root has no "." or "..".
    EXPECT_EQ(Names("C:\\*.*", 0x10), (List{"Dir", "Top", "top.txt"}));
    // Dot entries are directories: a file-only filter leaves them out.
    EXPECT_EQ(Names("C:\\Dir\\*.*", 0), (List{"A.TXT", "README", "b.txt", "c.doc"}));
}

// A copy's temporary file has a plain 8.3 name (FAT keeps it without long-name
// entries) and is hidden like a dot name, so no walk takes one a crash left for
// a file; names that only look alike are ordinary files.
// Names of the temporary copies are never entries, whatever the filter; the
// search names them apart (Reserved), under the pattern like any other.
TEST_F(DirectorySearchTest, TemporaryCopyNamesAreListedApart) {
    // Against the reserved names, a different extension, lowercase, four digits instead of five,
    // and (further on) the letter G in place of a hex digit each make an ordinary name.
    for (const char* name :
         {"~KW0A1F2.TMP", "~KW0A1F2.TXT", "~kw0a1f2.tmp", "~KW0A1F.TMP", "~KWFFFFF.TMP"})
        kwtest::WriteHostFile(C(std::string("Tmp/") + name), "x");
    // Plain files, hidden, and hidden with system and directory all give the same split.
    for (const uint8_t filter : {0x00, 0x02, 0x16}) {
        SCOPED_TRACE(static_cast<int>(filter));
        platform::DirectorySearch search;
        platform::FindEntry entry;
        List names;
        for (platform::DosError r = search.First("C:\\Tmp\\*.*", filter, entry);
             r == platform::DosError::kNone; r = search.Next(entry)) {
            // The dot entries come through the 0x16 filter and are dropped so that one list fits
            // every filter.
            if (entry.name != "." && entry.name != "..") names.push_back(entry.name);
        }
        EXPECT_EQ(names, (List{"~KW0A1F.TMP", "~KW0A1F2.TXT", "~kw0a1f2.tmp"}));
        EXPECT_EQ(search.Reserved(), (List{"~KW0A1F2.TMP", "~KWFFFFF.TMP"}));
    }
    platform::DirectorySearch one;
    platform::FindEntry entry;
    // An exact reserved name finds no entry, yet the search still reports it as reserved.
    EXPECT_EQ(one.First("C:\\Tmp\\~KW0A1F2.TMP", 0, entry), platform::DosError::kNoMoreFiles);
    EXPECT_EQ(one.Reserved(), (List{"~KW0A1F2.TMP"}));
    // A new First on the same object clears the previous Reserved list.
    EXPECT_EQ(one.First("C:\\Tmp\\*.TXT", 0, entry), platform::DosError::kNone);
    EXPECT_TRUE(one.Reserved().empty());
    EXPECT_TRUE(platform::IsReplacementName("~KW0A1F2.TMP"));
    EXPECT_FALSE(platform::IsReplacementName("~KW0A1G2.TMP"));
}

TEST_F(DirectorySearchTest, PatternsAreCaseInsensitive) {
    EXPECT_EQ(Names("C:\\Dir\\*.TXT", 0), (List{"A.TXT", "b.txt"}));
    // "?" matches a one-character base name. The forward slashes and lowercase drive letter in
    // "c:/dir/readme" are accepted too.
    EXPECT_EQ(Names("C:\\Dir\\?.*", 0), (List{"A.TXT", "b.txt", "c.doc"}));
    EXPECT_EQ(Names("c:/dir/readme", 0), (List{"README"}));
    // "*" without a dot matches every name, and the hidden bit in 0x12 lets ".hidden" through.
    EXPECT_EQ(Names("C:\\Dir\\*", 0x12),
              (List{".", "..", ".hidden", "A.TXT", "README", "Sub", "b.txt", "c.doc"}));
}

TEST_F(DirectorySearchTest, RelativePatternsUseTheCurrentDirectory) {
    ASSERT_EQ(platform::ChangeDirectory("C:\\Dir"), platform::DosError::kNone);
    EXPECT_EQ(Names("*.doc", 0), (List{"c.doc"}));
    // "C:" with no backslash is relative to drive C's current directory, and ".." climbs from Dir
    // to the root. Filter 0 leaves the directory "Top" out, although "*.TXT" would match "top.txt"
    // either way.
    EXPECT_EQ(Names("C:*.doc", 0), (List{"c.doc"}));
    EXPECT_EQ(Names("..\\*.TXT", 0), (List{"top.txt"}));
}

TEST_F(DirectorySearchTest, FilterFollowsDos) {
    EXPECT_EQ(Names("C:\\Dir\\*.*", 0x02), (List{".hidden", "A.TXT", "README", "b.txt", "c.doc"}));
    // An exact name does not bypass the filter: the dot file stays hidden without 0x02.
    EXPECT_EQ(Names("C:\\Dir\\.hidden", 0), (List{}));
    // Read-only does not hide anything; a read-only directory reports 0x11.
    kwtest::SetHostWritable(C("Dir/Sub"), false);
    kwtest::SetHostWritable(C("Dir/c.doc"), false);
    DirectorySearch search;
    FindEntry entry;
    ASSERT_EQ(search.First("C:\\Dir\\SUB", 0x10, entry), platform::DosError::kNone);
    EXPECT_EQ(entry.name, "Sub");
    // A read-only directory still matches filter 0x10 and reports 0x11; the read-only "c.doc"
    // still appears with filter 0.
    EXPECT_EQ(entry.attributes, 0x11);
    EXPECT_EQ(Names("C:\\Dir\\*.doc", 0), (List{"c.doc"}));
}

TEST_F(DirectorySearchTest, DosAttribHidesAndMarks) {
    if (!kwtest::HostSupportsUserXattr(C("Dir/b.txt")))
        GTEST_SKIP() << "the temporary file system refuses user extended attributes";
    // Stored records make b.txt hidden, c.doc system and ".hidden" plain, and add the archive bit
    // to Sub.
    ASSERT_TRUE(kwtest::SetHostDosAttrib(C("Dir/b.txt"), "0x22"));
    ASSERT_TRUE(kwtest::SetHostDosAttrib(C("Dir/c.doc"), "0x24"));
    ASSERT_TRUE(kwtest::SetHostDosAttrib(C("Dir/.hidden"), "0x20"));
    ASSERT_TRUE(kwtest::SetHostDosAttrib(C("Dir/Sub"), "0x30"));
    // Filter 0 drops both the hidden and the system file, and Sub too as a directory; 0x02 admits
    // only the hidden one and 0x04 only the system one.
    EXPECT_EQ(Names("C:\\Dir\\*.*", 0), (List{".hidden", "A.TXT", "README"}));
    EXPECT_EQ(Names("C:\\Dir\\*.*", 0x02), (List{".hidden", "A.TXT", "README", "b.txt"}));
    EXPECT_EQ(Names("C:\\Dir\\*.*", 0x04), (List{".hidden", "A.TXT", "README", "c.doc"}));
    DirectorySearch search;
    FindEntry entry;
    ASSERT_EQ(search.First("C:\\Dir\\Sub", 0x10, entry), platform::DosError::kNone);
    EXPECT_EQ(entry.attributes, 0x30) << "a directory with the archive bit, as a walk must see it";
}

TEST_F(DirectorySearchTest, EntriesCarrySizeStampAndAttributes) {
    kwtest::ScopedTimeZone tz("UTC");
    // 59 seconds come back as 58, because DOS time keeps seconds in steps of two.
    kwtest::SetHostMtime(C("Dir/c.doc"), 946684799);  // 1999-12-31 23:59:59
    DirectorySearch search;
    FindEntry entry;
    // The uppercase pattern finds the file, and the entry carries the host's own spelling of the
    // name.
    ASSERT_EQ(search.First("C:\\Dir\\C.DOC", 0, entry), platform::DosError::kNone);
    EXPECT_EQ(entry.name, "c.doc");
    EXPECT_EQ(entry.size, 3u);
    EXPECT_EQ(entry.attributes, 0x20);
    EXPECT_EQ(entry.stamp.date, platform::MakePackedDate(1999, 12, 31));
    EXPECT_EQ(entry.stamp.time, platform::MakePackedTime(23, 59, 58));
    ASSERT_EQ(search.First("C:\\Dir\\*.*", 0x10, entry), platform::DosError::kNone);
    EXPECT_EQ(entry.name, ".");
    EXPECT_EQ(entry.attributes, 0x10);
    // The dot entry is a directory of size 0.
    EXPECT_EQ(entry.size, 0u);
}

TEST_F(DirectorySearchTest, ResultCodes) {
    platform::DosError rc = platform::DosError::kNone;
    // A pattern that matches nothing is kNoMoreFiles, not an error about the path.
    EXPECT_EQ(Names("C:\\Dir\\*.XYZ", 0x10, &rc), List{});
    EXPECT_EQ(rc, platform::DosError::kNoMoreFiles);
    // DOS has one word for both; the noted cause keeps the system's.
    Names("C:\\Nowhere\\*.*", 0x10, &rc);
    EXPECT_EQ(rc, platform::DosError::kPathNotFound);
    EXPECT_EQ(platform::LastCause().system, ENOENT);
    Names("C:\\top.txt\\*.*", 0x10, &rc);
    EXPECT_EQ(rc, platform::DosError::kPathNotFound);
    EXPECT_EQ(platform::LastCause().system, ENOTDIR);
    // Q is not a drive of this fixture, so the search reports kInvalidDrive.
    Names("Q:\\*.*", 0x10, &rc);
    EXPECT_EQ(rc, platform::DosError::kInvalidDrive);
    DirectorySearch fresh;
    FindEntry entry;
    EXPECT_EQ(fresh.Next(entry), platform::DosError::kNoMoreFiles)
        << "Next before First finds nothing";
}

TEST_F(DirectorySearchTest, LinksShowAsTheirTargetsAndOnlyInsideTheDrive) {
    // The absolute and relative links both point inside the drive; the link to "/" points outside
    // it and "nowhere" has no target. Only the first two are listed, in byte order, carrying their
    // targets' attributes and sizes.
    ASSERT_EQ(::symlink(C("Dir/Sub").c_str(), C("LinkDir").c_str()), 0);
    ASSERT_EQ(::symlink("Dir/c.doc", C("LinkFile").c_str()), 0);
    ASSERT_EQ(::symlink("/", C("LinkOut").c_str()), 0);
    ASSERT_EQ(::symlink("nowhere", C("LinkDangling").c_str()), 0);
    DirectorySearch search;
    FindEntry entry;
    ASSERT_EQ(search.First("C:\\Link*", 0x10, entry), platform::DosError::kNone);
    EXPECT_EQ(entry.name, "LinkDir");
    EXPECT_EQ(entry.attributes, 0x10);
    EXPECT_TRUE(entry.symbolicLink);  // walks must not descend into it
    ASSERT_EQ(search.Next(entry), platform::DosError::kNone);
    EXPECT_EQ(entry.name, "LinkFile");
    EXPECT_EQ(entry.attributes, 0x20);
    EXPECT_EQ(entry.size, 3u);
    EXPECT_TRUE(entry.symbolicLink);
    EXPECT_EQ(search.Next(entry), platform::DosError::kNoMoreFiles);
    // Ordinary entries are never marked as links.
    ASSERT_EQ(search.First("C:\\Dir\\*.*", 0x10, entry), platform::DosError::kNone);
    do EXPECT_FALSE(entry.symbolicLink) << entry.name;
    while (search.Next(entry) == platform::DosError::kNone);
}

TEST_F(DirectorySearchTest, HostNamesHoldingABackslashOrAColonAreNoDosNames) {
    // As a DOS path "x\..\..\Top" would climb out of Dir; no search shows it.
    const std::string dir = drives_.Host('C') + "/Dir/";  // HostPath would split at '\\'
    kwtest::WriteHostFile(dir + "x\\..\\..\\top.txt", "hostile");
    kwtest::WriteHostFile(dir + "d:e.txt", "colon");
    kwtest::MakeHostDirs(dir + "sub\\dir");
    EXPECT_EQ(Names("C:\\Dir\\*.*", 0x10),
              (List{".", "..", "A.TXT", "README", "Sub", "b.txt", "c.doc"}));
    platform::DosError first = platform::DosError::kNone;
    // The colon name cannot be reached even by its exact name: the search simply finds nothing.
    EXPECT_EQ(Names("C:\\Dir\\d:e.txt", 0, &first), List{});
    EXPECT_EQ(first, platform::DosError::kNoMoreFiles);

    // Each search says which names it left out for this reason, as far as the
    // pattern and the filter would have let them through.
    kwtest::WriteHostFile(dir + ".x:hidden", "dot");
    struct Case {
        const char* pattern;
        uint8_t filter;
        List unnamable;
    };
    // A name counts as unnamable only if the pattern matches it and the filter admits it:
    // "sub\\dir" needs 0x10, ".x:hidden" needs 0x02, and "*.DOC" matches none of them. Each list
    // is in byte order.
    const Case cases[] = {
        {"C:\\Dir\\*.*", 0x10, {"d:e.txt", "sub\\dir", "x\\..\\..\\top.txt"}},
        {"C:\\Dir\\*.*", 0x00, {"d:e.txt", "x\\..\\..\\top.txt"}},
        {"C:\\Dir\\*.*", 0x12, {".x:hidden", "d:e.txt", "sub\\dir", "x\\..\\..\\top.txt"}},
        {"C:\\Dir\\D*.*", 0x10, {"d:e.txt"}},
        {"C:\\Dir\\*.DOC", 0x10, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " filter " + std::to_string(c.filter));
        DirectorySearch search;
        FindEntry entry;
        const platform::DosError result = search.First(c.pattern, c.filter, entry);
        EXPECT_TRUE(result == platform::DosError::kNone ||
                    result == platform::DosError::kNoMoreFiles);
        EXPECT_EQ(search.Unnamable(), c.unnamable);
    }
    // A later search of the same object starts afresh.
    DirectorySearch again;
    FindEntry entry;
    again.First("C:\\Dir\\*.*", 0x10, entry);
    ASSERT_FALSE(again.Unnamable().empty());
    again.First("C:\\Dir\\*.TXT", 0x10, entry);
    // The second First forgets the first one's list; under "*.TXT" only the two names ending in
    // ".txt" remain.
    EXPECT_EQ(again.Unnamable(), (List{"d:e.txt", "x\\..\\..\\top.txt"}));
}

TEST_F(DirectorySearchTest, SearchesAreIndependentSnapshots) {
    DirectorySearch dirs;
    DirectorySearch files;
    FindEntry d;
    FindEntry f;
    // First takes the listing once; a file created afterwards and a change of directory do not
    // change what Next returns.
    ASSERT_EQ(dirs.First("C:\\*.*", 0x10, d), platform::DosError::kNone);
    ASSERT_EQ(files.First("C:\\Dir\\*.TXT", 0, f), platform::DosError::kNone);
    EXPECT_EQ(d.name, "Dir");
    EXPECT_EQ(f.name, "A.TXT");
    kwtest::WriteHostFile(C("Dir/AA.TXT"), "late");
    ASSERT_EQ(platform::ChangeDirectory("C:\\Top"), platform::DosError::kNone);
    ASSERT_EQ(dirs.Next(d), platform::DosError::kNone);
    ASSERT_EQ(files.Next(f), platform::DosError::kNone);
    EXPECT_EQ(d.name, "Top");
    // "AA.TXT" would sort between "A.TXT" and "b.txt", because '.' comes before 'A', so finding
    // "b.txt" next shows that it was not seen.
    EXPECT_EQ(f.name, "b.txt") << "entries made after First are not seen";
}

}  // namespace
