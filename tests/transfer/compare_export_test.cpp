// KWCOMPAREFILES through its table, with the last status.
#include <string>

#include "briefcase/common/library_state.h"
#include "kwdll.h"
#include "transfer_fixture.h"

namespace {

using transfer_test::kMonday;
using transfer_test::kTuesday;
using transfer_test::TransferTest;

class CompareExportTest : public TransferTest {};

TEST_F(CompareExportTest, EveryCodeHasItsValue) {
    struct Case {
        const char* what;
        std::string second;
        transfer_test::Stamp secondStamp;
        uint16_t value;
        uint16_t status;
    };
    // Each case pairs the value the export returns with the status code LastStatus reports after
    // the same call, and the two differ: the first newer case returns 3 but leaves status 12.
    const Case cases[] = {
        {"identical", "abc", kMonday, 11, 11},
        {"first newer", "abc", {2024, 3, 1, 0, 0, 0}, 3, 12},
        {"second newer", "abc", kTuesday, 4, 13},
        {"sizes", "abcd", kMonday, 5, 14},
        {"contents", "abd", kMonday, 8, 15},
    };
    Put(Office("FIRST.TXT"), "abc", kMonday);
    // A writable array with a trailing backslash, because the export strips that backslash in
    // place, as the check after the loop shows.
    char root[] = "A:\\BRIEFCAS\\";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // FIRST.TXT stays abc with Monday's stamp, so each case differs only in the second file's
        // bytes or stamp.
        Put(Office("SECOND.TXT"), c.second, c.secondStamp);
        EXPECT_EQ(KWCOMPAREFILES(root, "C:\\FIRST.TXT", "C:\\SECOND.TXT"), c.value);
        EXPECT_EQ(kwdll::StatusCode(kwdll::LastStatus()), c.status);
    }
    EXPECT_STREQ(root, "A:\\BRIEFCAS");
    // A missing first file returns 9 with status 22, and a missing second file returns 10 with
    // status 23.
    EXPECT_EQ(KWCOMPAREFILES(root, "C:\\NONE.TXT", "C:\\SECOND.TXT"), 9);
    EXPECT_EQ(kwdll::StatusCode(kwdll::LastStatus()), 22);
    EXPECT_EQ(KWCOMPAREFILES(root, "C:\\FIRST.TXT", "C:\\NONE.TXT"), 10);
    EXPECT_EQ(kwdll::StatusCode(kwdll::LastStatus()), 23);
    // With both null, the first path is the one reported, giving 9.
    EXPECT_EQ(KWCOMPAREFILES(root, nullptr, nullptr), 9) << "null texts are empty paths";
}

}  // namespace
