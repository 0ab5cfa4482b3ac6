#include "briefcase/exports/export_frame.h"

#include <gtest/gtest.h>

#include "briefcase/common/library_state.h"

namespace {

using kwdll::ResultTable;

struct MappingCase {
    ResultTable table;
    uint16_t code;
    uint16_t value;
};

// Every listed code of each table, and unlisted ones (identical, -1, 22).
const MappingCase kCases[] = {
    {ResultTable::Add, 0, 0},
    {ResultTable::Add, 12, 3},
    {ResultTable::Add, 13, 4},
    {ResultTable::Add, 14, 5},
    {ResultTable::Add, 11, 1},
    {ResultTable::Add, 9, 1},
    {ResultTable::Add, 22, 1},
    {ResultTable::Add, 0xFFFF, 1},
    {ResultTable::Return, 0, 0},
    {ResultTable::Return, 12, 3},
    {ResultTable::Return, 17, 7},
    {ResultTable::Return, 14, 5},
    {ResultTable::Return, 13, 6},
    {ResultTable::Return, 6, 6},
    {ResultTable::Return, 0xFFFF, 6},
    {ResultTable::Compare, 11, 11},
    {ResultTable::Compare, 12, 3},
    {ResultTable::Compare, 13, 4},
    {ResultTable::Compare, 14, 5},
    {ResultTable::Compare, 15, 8},
    {ResultTable::Compare, 22, 9},
    {ResultTable::Compare, 23, 10},
    {ResultTable::Compare, 0, 255},
    {ResultTable::Compare, 1, 255},
    {ResultTable::Compare, 0xFFFF, 255},
};

TEST(ExportFrame, EachTableTranslatesItsCodes) {
    for (const MappingCase& c : kCases) {
        EXPECT_EQ(kwdll::MapStatus(static_cast<kwdll::Status>(c.code), c.table), c.value)
            << "table " << static_cast<int>(c.table) << " code " << c.code;
    }
}

TEST(ExportFrame, StoreAndMapKeepsTheCodeAsLastStatus) {
    EXPECT_EQ(kwdll::StoreAndMap(kwdll::Status::BriefcaseNewer, ResultTable::Add), 4);
    EXPECT_EQ(kwdll::LastStatus(), kwdll::Status::BriefcaseNewer);
    EXPECT_EQ(kwdll::StoreAndMap(kwdll::Status::Failure, ResultTable::Return), 6);
    EXPECT_EQ(kwdll::LastStatus(), kwdll::Status::Failure);
    kwdll::ResetLibraryState();
    EXPECT_EQ(kwdll::LastStatus(), kwdll::Status::Success);
}

TEST(LibraryState, TransferBuffersAreTwoDistinctLibraryWideBlocks) {
    auto first = kwdll::TransferBuffer(0);
    auto second = kwdll::TransferBuffer(1);
    EXPECT_EQ(first.size(), 16384u);
    EXPECT_NE(first.data(), second.data());
    EXPECT_EQ(kwdll::TransferBuffer(0).data(), first.data());
    first[100] = 7;
    second[16383] = 9;
    kwdll::ResetLibraryState();
    EXPECT_EQ(first[100], 0);
    EXPECT_EQ(second[16383], 0);
}

}  // namespace
