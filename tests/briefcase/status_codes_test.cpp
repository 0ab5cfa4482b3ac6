/*
 * Checks the status-text table and the test printer for kwdll::Status. Each code from zero to the
 * table's size must map to exactly its message, in code order, so inserting a message shifts every
 * later code. Codes past the table must give a null pointer. Printing a status shows its
 * enumerator name with the number, or "unnamed" with the number for a value that no enumerator
 * has.
 */
#include "briefcase/common/status_codes.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(StatusCodes, EveryCodeHasItsTextInCodeOrder) {
    const char* const expected[] = {
        "Success",
        "Bad file name",
        "At end of file",
        "File not open",
        "Error writing to file",
        "Bad command",
        "Files are not identical",
        "Bad parameter passed to function",
        "Path to briefcase is invalid",
        "No drive in path",
        "Copy failed",
        "Files are identical",
        "Office file is newer",
        "Briefcase file is newer",
        "Files are different sizes",
        "Files have different contents",
        "File is not in office",
        "Destination file is in use",
        "Copy was corrupted",
        "No access to target file",
        "Insufficent memory",
        "",
    };
    // Checking the size with ASSERT first keeps the loop from indexing expected past its end. A
    // table that grows without this list growing too fails here.
    ASSERT_EQ(kwdll::kStatusTexts.size(), std::size(expected));
    for (uint16_t code = 0; code < std::size(expected); ++code) {
        // This guard comes before the std::string is built, because constructing a string from a
        // null pointer is undefined behaviour.
        ASSERT_NE(kwdll::StatusText(static_cast<kwdll::Status>(code)), nullptr) << code;
        EXPECT_EQ(std::string(kwdll::StatusText(static_cast<kwdll::Status>(code))), expected[code])
            << code;
    }
}

TEST(StatusCodes, CodesBeyondTheTableHaveNoText) {
    // The table holds codes 0 to 21, so 22 is the first code without text. 23 and 0xFFFF are named
    // enumerators (kSecondUnopenable and kFailure, as the print test shows), yet they still have
    // no text.
    for (uint16_t code : {uint16_t{22}, uint16_t{23}, uint16_t{24}, uint16_t{0xFFFF}}) {
        EXPECT_EQ(kwdll::StatusText(static_cast<kwdll::Status>(code)), nullptr) << code;
    }
}

// Failure messages name a status; one beyond the enumerators shows its number.
TEST(StatusCodes, PrintByNameAndNumber) {
    const struct {
        kwdll::Status status;
        const char* printed;
    } cases[] = {
        {kwdll::Status::kSuccess, "Success (0)"},
        {kwdll::Status::kBadFileName, "BadFileName (1)"},
        {kwdll::Status::kSecondUnopenable, "SecondUnopenable (23)"},
        {kwdll::Status::kFailure, "Failure (65535)"},
        {static_cast<kwdll::Status>(24), "unnamed (24)"},
    };
    // The cases cover ordinary codes, named codes that lie beyond the text table, and a value with
    // no enumerator. The printed number is the raw code, so 0xFFFF prints as 65535.
    for (const auto& c : cases) EXPECT_EQ(testing::PrintToString(c.status), c.printed);
}

}  // namespace
