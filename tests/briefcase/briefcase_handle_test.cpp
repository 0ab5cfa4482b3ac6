#include "briefcase/common/briefcase_handle.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "kwdll.h"
#include "platform/directory.h"
#include "platform/drives.h"
#include "support/host_files.h"
#include "support/temp_drives.h"

namespace {

using kwdll::Briefcase;

// A writable copy of a text, as a host buffer.
std::vector<char> HostBuffer(const std::string& text) {
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    return buffer;
}

// A root as given and as the handle holds it.
const struct {
    const char* given;
    const char* held;
} kBackslashCases[] = {
    {"A:\\BRIEFCAS\\", "A:\\BRIEFCAS"},
    {"A:\\BRIEFCAS\\\\", "A:\\BRIEFCAS\\"},
    {"A:\\BRIEFCAS", "A:\\BRIEFCAS"},
    {"", ""},
};

TEST(DropTrailingBackslash, RemovesOneBackslashOnly) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"A:\\BRIEFCAS\\", "A:\\BRIEFCAS"},
        {"A:\\BRIEFCAS\\\\", "A:\\BRIEFCAS\\"},
        {"A:\\", "A:"},
        {"A:\\BRIEFCAS", "A:\\BRIEFCAS"},
        {"", ""},
        {"\\", ""},
    };
    for (const auto& c : cases) {
        std::vector<char> buffer = HostBuffer(c.in);
        EXPECT_STREQ(kwdll::DropTrailingBackslash(buffer.data()), c.out) << c.in;
        std::string text = c.in;
        EXPECT_EQ(kwdll::DropTrailingBackslash(text), c.out) << c.in;
    }
}

TEST(BriefcaseHandle, ConstructorDropsOneBackslash) {
    for (const auto& c : kBackslashCases) {
        const std::string given = c.given;
        const Briefcase handle(given);
        EXPECT_STREQ(handle.Root(), c.held) << c.given;
        EXPECT_EQ(given, c.given) << "the caller's text is left alone";
        EXPECT_TRUE(handle.IsValid());
        EXPECT_EQ(handle.inventoryHead, nullptr);
        EXPECT_EQ(handle.inventoryTail, nullptr);
    }
    EXPECT_STREQ(Briefcase(std::string_view{}).Root(), "");
}

// kwdll.h: the exports that take a root cut one trailing backslash from the
// host's own buffer, once. The drive is unmapped, so none of them does more.
TEST(BriefcaseHandle, ExportsCutOneBackslashInTheHostBuffer) {
    using RootExport = std::function<void(char*)>;
    const std::pair<const char*, RootExport> exports[] = {
        {"KWADDFILE", [](char* root) { KWADDFILE(root, "C:\\W\\A.TXT"); }},
        {"KWADDFILETRUE", [](char* root) { KWADDFILETRUE(root, "C:\\W\\A.TXT"); }},
        {"KWRETURNFILE", [](char* root) { KWRETURNFILE(root, "A:\\BRIEFCAS\\C\\A.TXT"); }},
        {"KWRETURNFILETRUE", [](char* root) { KWRETURNFILETRUE(root, "A:\\BRIEFCAS\\C\\A.TXT"); }},
        {"KWCOMPAREFILES", [](char* root) { KWCOMPAREFILES(root, "C:\\A.TXT", "A:\\A.TXT"); }},
        {"KWFILESINBRIEFCASE", [](char* root) { KWFILESINBRIEFCASE(root); }},
        {"KWADDSUBDIRECTORIES", [](char* root) { KWADDSUBDIRECTORIES(root, "C:\\W", "*.*"); }},
        {"KWCLEANUPBRIEFCASE", [](char* root) { KWCLEANUPBRIEFCASE(root); }},
    };
    for (const auto& [name, call] : exports) {
        for (const auto& c : kBackslashCases) {
            std::vector<char> buffer = HostBuffer(c.given);
            call(buffer.data());
            EXPECT_STREQ(buffer.data(), c.held) << name << " " << c.given;
        }
        call(nullptr);  // taken as an empty root
    }
}

TEST(BriefcaseHandle, MapsOfficePathsToBriefcasePaths) {
    const struct {
        const char* office;
        const char* directory;
        const char* path;
    } cases[] = {
        {"C:\\WORK\\REPORT.DOC", "A:\\BRIEFCAS\\C\\WORK", "A:\\BRIEFCAS\\C\\WORK\\REPORT.DOC"},
        {"C:\\REPORT.DOC", "A:\\BRIEFCAS\\C", "A:\\BRIEFCAS\\C\\REPORT.DOC"},
        // One drive, one folder: named by the upper-case letter.
        {"c:\\work\\notes.txt", "A:\\BRIEFCAS\\C\\work", "A:\\BRIEFCAS\\C\\work\\notes.txt"},
        {"C:\\WORK\\SUB\\A", "A:\\BRIEFCAS\\C\\WORK\\SUB", "A:\\BRIEFCAS\\C\\WORK\\SUB\\A"},
        // Long names map whole: a 12-character base name, a long extension.
        {"C:\\PROJECTS2026\\QUARTERLYPLN.DOCX", "A:\\BRIEFCAS\\C\\PROJECTS2026",
         "A:\\BRIEFCAS\\C\\PROJECTS2026\\QUARTERLYPLN.DOCX"},
        {"C:\\WORK\\archive.tar.gz", "A:\\BRIEFCAS\\C\\WORK",
         "A:\\BRIEFCAS\\C\\WORK\\archive.tar.gz"},
    };
    char root[] = "A:\\BRIEFCAS\\";
    Briefcase handle(root);
    for (const auto& c : cases) {
        EXPECT_EQ(handle.BriefcaseDirectoryOf(c.office).value_or("<refused>"), c.directory)
            << c.office;
        EXPECT_EQ(handle.BriefcasePathOf(c.office).value_or("<refused>"), c.path) << c.office;
    }
}

TEST(BriefcaseHandle, MapsTheResolvedOfficePath) {
    // C:\WORK current on C: a drive-relative path starts there, and "..",
    // "." and doubled separators can never lead the copy out of BC\C.
    kwtest::TempDrives drives{'C', 'A'};
    kwtest::MakeHostDirs(drives.HostPath('C', "WORK"));
    ASSERT_EQ(platform::ChangeDirectory("C:\\WORK"), platform::DosError::kNone);
    const struct {
        const char* office;
        const char* path;
    } cases[] = {
        {"C:\\..\\..\\WORK\\A.TXT", "A:\\BC\\C\\WORK\\A.TXT"},
        {"C:\\WORK\\.\\OLD\\..\\A.TXT", "A:\\BC\\C\\WORK\\A.TXT"},
        {"C:/WORK//A.TXT", "A:\\BC\\C\\WORK\\A.TXT"},
        {"C:A.DOC", "A:\\BC\\C\\WORK\\A.DOC"},
        {"C:SUB\\A.DOC", "A:\\BC\\C\\WORK\\SUB\\A.DOC"},
        {"c:..\\..\\A.DOC", "A:\\BC\\C\\A.DOC"},
        {"C:\\WORK\\A:B.TXT", "<refused>"},  // no DOS name holds a colon
        {"Q:A.TXT", "<refused>"},            // relative on an unmapped drive
    };
    char root[] = "A:\\BC";
    const Briefcase handle(root);
    for (const auto& c : cases) {
        EXPECT_EQ(handle.BriefcasePathOf(c.office).value_or("<refused>"), c.path) << c.office;
    }
}

TEST(BriefcaseHandle, ABareDriveIsNoRoot) {
    // Copies below A:\ would be read back from the wrong pieces: A:\C\X.TXT
    // names no office file. Such a root is refused like an overlong one.
    for (const char* given : {"A:\\", "A:", "A:\\\\", "A:\\BC\\..", "a:\\.\\"}) {
        std::vector<char> buffer = HostBuffer(given);
        const Briefcase handle(buffer.data());
        EXPECT_FALSE(handle.IsValid()) << given;
        EXPECT_FALSE(handle.BriefcasePathOf("C:\\WORK\\A.TXT")) << given;
    }
    char oneDirectory[] = "A:\\BC\\SUB\\..";
    EXPECT_TRUE(Briefcase(oneDirectory).IsValid());
}

TEST(BriefcaseHandle, OnlyADriveAndOneFolderTakesCopies) {
    // A copy's office path is read from the pieces after the root's drive and
    // one folder: below any other root, a copy could never come back.
    const struct {
        std::string root;
        kwdll::RootFault fault;
    } cases[] = {
        {"A:\\BC", kwdll::RootFault::kNone},
        {"A:\\BC\\", kwdll::RootFault::kNone},
        {"A:\\DEEP\\..\\BC", kwdll::RootFault::kNone},
        {"A:\\" + std::string(76, 'R'), kwdll::RootFault::kNone},
        {"A:\\" + std::string(77, 'R'), kwdll::RootFault::kTooLong},
        {"T:\\DEEP\\BC", kwdll::RootFault::kTooDeep},
        {"A:\\BC\\..\\DEEP\\BC", kwdll::RootFault::kTooDeep},
        {"A:\\", kwdll::RootFault::kDriveRoot},
        {"A:", kwdll::RootFault::kDriveRoot},
        {"A:\\BC\\..", kwdll::RootFault::kDriveRoot},
        {"", kwdll::RootFault::kDriveRoot},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kwdll::RootFaultOf(c.root), c.fault) << c.root;
    }

    // A deep or empty root is still a handle the walks can use, but maps no
    // office file into the briefcase; the way back needs no root at all.
    for (const char* given : {"T:\\DEEP\\BC", ""}) {
        std::vector<char> buffer = HostBuffer(given);
        const Briefcase handle(buffer.data());
        EXPECT_TRUE(handle.IsValid()) << given;
        EXPECT_FALSE(handle.TakesCopies()) << given;
        EXPECT_FALSE(handle.BriefcaseDirectoryOf("C:\\WORK\\A.TXT")) << given;
        EXPECT_FALSE(handle.BriefcasePathOf("C:\\WORK\\A.TXT")) << given;
        EXPECT_EQ(handle.OfficePathOf("A:\\BC\\C\\WORK\\A.TXT").value_or(""), "C:\\WORK\\A.TXT");
    }
    char shallow[] = "A:\\BC";
    EXPECT_TRUE(Briefcase(shallow).TakesCopies());
}

TEST(BriefcaseHandle, ContainsComparesResolvedPaths) {
    kwtest::TempDrives drives{'A', 'C'};
    kwtest::WriteHostFile(drives.HostPath('A', "BC/C/WORK/X.TXT"), "copy");
    kwtest::WriteHostFile(drives.HostPath('A', "BCX/C/X.TXT"), "elsewhere");
    kwtest::WriteHostFile(drives.HostPath('A', "OTHER/X.TXT"), "office");
    char root[] = "A:\\BC";
    const Briefcase handle(root);
    const struct {
        const char* path;
        bool inside;
    } cases[] = {
        {"A:\\BC\\C\\WORK\\X.TXT", true},
        {"a:\\bc\\c\\work\\x.txt", true},  // the names found on disk
        {"A:BC\\C\\WORK\\X.TXT", true},    // A:\ is current on A
        {"A:\\BC\\C\\WORK\\..\\WORK\\X.TXT", true},
        {"A:\\BC\\C\\..\\..\\OTHER\\X.TXT", false},
        {"A:\\BCX\\C\\X.TXT", false},  // the root's text, but another folder
        {"A:\\BC", false},
        {"A:\\BC\\", false},
        {"C:\\BC\\C\\WORK\\X.TXT", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(handle.Contains(c.path), c.inside) << c.path;
    }
}

TEST(BriefcaseHandle, LongNamesThatShareEightCharactersStayApart) {
    char root[] = "A:\\BRIEFCAS";
    Briefcase handle(root);
    EXPECT_NE(handle.BriefcasePathOf("C:\\WORK\\BUDGET2025.XLS"),
              handle.BriefcasePathOf("C:\\WORK\\BUDGET2026.XLS"));
}

TEST(BriefcaseHandle, RefusesTooLongRootsAndPathsInsteadOfCutting) {
    std::string longest(79, 'R');
    longest.replace(0, 3, "A:\\");
    std::vector<char> fits = HostBuffer(longest);
    Briefcase fitting(fits.data());
    EXPECT_TRUE(fitting.IsValid());
    EXPECT_EQ(fitting.Root(), longest);

    std::vector<char> over = HostBuffer(longest + "X");
    Briefcase tooLong(over.data());
    EXPECT_FALSE(tooLong.IsValid());
    EXPECT_STREQ(tooLong.Root(), "");
    EXPECT_FALSE(tooLong.BriefcaseDirectoryOf("C:\\WORK\\A.TXT"));
    EXPECT_FALSE(tooLong.BriefcasePathOf("C:\\WORK\\A.TXT"));

    // Root 79 + "\C" + directory: a result of 255 fits, 256 does not.
    const std::string office255 = "C:\\" + std::string(255 - 79 - 2 - 1 - 6, 'D') + "\\A.TXT";
    ASSERT_EQ(fitting.BriefcasePathOf(office255).value_or("").size(), 255u);
    const std::string office256 = "C:\\" + std::string(255 - 79 - 2 - 1 - 6, 'D') + "\\AB.TXT";
    EXPECT_FALSE(fitting.BriefcasePathOf(office256));
    EXPECT_FALSE(fitting.BriefcaseDirectoryOf("C:\\" + std::string(300, 'D') + "\\A.TXT"));
    EXPECT_FALSE(fitting.BriefcaseDirectoryOf(""));
}

TEST(BriefcaseHandle, MapsBriefcasePathsBackToOfficePaths) {
    const struct {
        const char* briefcase;
        const char* office;
    } cases[] = {
        {"A:\\BRIEFCAS\\C\\WORK\\REPORT.DOC", "C:\\WORK\\REPORT.DOC"},
        {"A:\\BRIEFCAS\\C\\REPORT.DOC", "C:\\REPORT.DOC"},
        {"A:\\BRIEFCAS\\C\\WORK", "C:\\WORK"},
        {"A:\\BRIEFCAS\\C", "C:\\"},
        // Mapped in the resolved form: a doubled backslash is one separator,
        // "." and ".." go by name.
        {"A:\\BRIEFCAS\\C\\\\X.TXT", "C:\\X.TXT"},
        {"A:\\BRIEFCAS\\C\\WORK\\.\\OLD\\..\\X.TXT", "C:\\WORK\\X.TXT"},
        {"A:\\BRIEFCAS\\CD\\X.TXT", "CD:\\X.TXT"},
        // No drive prefix: "A:" is a name of the current drive, and no DOS name
        // holds a colon.
        {"\\\\A:\\\\BRIEFCAS\\C\\X.TXT", "<none>"},
    };
    char root[] = "A:\\BRIEFCAS";
    char otherRoot[] = "Z:\\ELSEWHERE";
    const Briefcase handle(root);
    const Briefcase other(otherRoot);
    for (const auto& c : cases) {
        EXPECT_EQ(handle.OfficePathOf(c.briefcase).value_or("<none>"), c.office) << c.briefcase;
        EXPECT_EQ(other.OfficePathOf(c.briefcase), handle.OfficePathOf(c.briefcase));
    }
}

TEST(BriefcaseHandle, OfficePathOfRefusesPathsWithoutThreePieces) {
    char root[] = "A:\\BRIEFCAS";
    const Briefcase handle(root);
    for (const char* path : {"", "A:", "A:\\BRIEFCAS", "A:\\BRIEFCAS\\", "\\\\\\"}) {
        EXPECT_FALSE(handle.OfficePathOf(path)) << path;
    }
    EXPECT_FALSE(handle.OfficePathOf("A:\\B\\C\\" + std::string(260, 'x')));
}

}  // namespace
