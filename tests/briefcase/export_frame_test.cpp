/*
 * Checks three things: how each result table turns a status code into an export's value, that
 * StoreAndMap keeps the unmapped code as the library's last status, and that the two transfer
 * buffers are fixed, library-wide blocks. The last status and the buffers are shared state, and
 * ResetLibraryState puts them back to kSuccess and all zero bytes.
 */
#include "briefcase/exports/export_frame.h"

#include <gtest/gtest.h>

#include "briefcase/common/library_state.h"

namespace {

using kwdll::ResultTable;

// One expectation: a raw status number, the table it is mapped through, and the value that table
// must give.
struct MappingCase {
    ResultTable table;
    uint16_t code;
    uint16_t value;
};

// Every listed code of each table, and unlisted ones (identical, -1, 22).
const MappingCase kCases[] = {
    {ResultTable::kAdd, 0, 0},
    {ResultTable::kAdd, 12, 3},
    {ResultTable::kAdd, 13, 4},
    {ResultTable::kAdd, 14, 5},
    {ResultTable::kAdd, 11, 1},
    {ResultTable::kAdd, 9, 1},
    {ResultTable::kAdd, 22, 1},
    {ResultTable::kAdd, 0xFFFF, 1},
    {ResultTable::kReturn, 0, 0},
    {ResultTable::kReturn, 12, 3},
    {ResultTable::kReturn, 17, 7},
    {ResultTable::kReturn, 14, 5},
    {ResultTable::kReturn, 13, 6},
    {ResultTable::kReturn, 6, 6},
    {ResultTable::kReturn, 0xFFFF, 6},
    {ResultTable::kCompare, 11, 11},
    {ResultTable::kCompare, 12, 3},
    {ResultTable::kCompare, 13, 4},
    {ResultTable::kCompare, 14, 5},
    {ResultTable::kCompare, 15, 8},
    {ResultTable::kCompare, 22, 9},
    {ResultTable::kCompare, 23, 10},
    {ResultTable::kCompare, 0, 255},
    {ResultTable::kCompare, 1, 255},
    {ResultTable::kCompare, 0xFFFF, 255},
};

TEST(ExportFrame, EachTableTranslatesItsCodes) {
    for (const MappingCase& c : kCases) {
        // The raw number is cast to Status, so unlisted numbers reach each table's fallback. For
        // 0xFFFF that is 1 in kAdd, 6 in kReturn and 255 in kCompare.
        EXPECT_EQ(kwdll::MapStatus(static_cast<kwdll::Status>(c.code), c.table), c.value)
            << "table " << static_cast<int>(c.table) << " code " << c.code;
    }
}

TEST(ExportFrame, StoreAndMapKeepsTheCodeAsLastStatus) {
    // The mapped value is returned, here 4 for kBriefcaseNewer in kAdd, while LastStatus keeps the
    // code itself.
    EXPECT_EQ(kwdll::StoreAndMap(kwdll::Status::kBriefcaseNewer, ResultTable::kAdd), 4);
    EXPECT_EQ(kwdll::LastStatus(), kwdll::Status::kBriefcaseNewer);
    EXPECT_EQ(kwdll::StoreAndMap(kwdll::Status::kFailure, ResultTable::kReturn), 6);
    EXPECT_EQ(kwdll::LastStatus(), kwdll::Status::kFailure);
    kwdll::ResetLibraryState();
    EXPECT_EQ(kwdll::LastStatus(), kwdll::Status::kSuccess);
}

TEST(LibraryState, TransferBuffersAreTwoDistinctLibraryWideBlocks) {
    // The spans view library-owned storage. Index 0 gives the same address on every call, and the
    // two indexes never share one.
    auto first = kwdll::TransferBuffer(0);
    auto second = kwdll::TransferBuffer(1);
    EXPECT_EQ(first.size(), 16384u);
    EXPECT_NE(first.data(), second.data());
    EXPECT_EQ(kwdll::TransferBuffer(0).data(), first.data());
    first[100] = 7;
    second[16383] = 9;
    kwdll::ResetLibraryState();
    // The reset zeroes the blocks in place: the spans taken before it read 0 at the bytes written
    // through them.
    EXPECT_EQ(first[100], 0);
    EXPECT_EQ(second[16383], 0);
}

}  // namespace
