#include "format/crc32.h"

#include <gtest/gtest.h>

#include "archive_bytes.h"

namespace archive_test {
namespace {

uint32_t Register(const Bytes& data, uint32_t start = format::kCrc32Start) {
    uint32_t r = start;
    format::UpdateCrc32(r, data.data(), static_cast<uint32_t>(data.size()));
    return r;
}

TEST(Crc32, TableMatchesTheReflectedPolynomial) {
    // Hand-computed entries: T[1] is eight shifts of 1, T[128] the polynomial itself.
    EXPECT_EQ(format::Crc32TableEntry(0), 0x00000000u);
    EXPECT_EQ(format::Crc32TableEntry(1), 0x77073096u);
    EXPECT_EQ(format::Crc32TableEntry(128), 0xEDB88320u);
    EXPECT_EQ(format::Crc32TableEntry(255), 0x2D02EF8Du);
    // One byte 0 folded into register i gives T[i].
    EXPECT_EQ(Register({0x00}, 1), 0x77073096u);
}

TEST(Crc32, RegisterEndsAsTheComplementOfTheUsualCrc) {
    const Bytes check = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    EXPECT_EQ(Register(check), 0x340BC6D9u);  // CRC-32/JAMCRC check value
    EXPECT_EQ(Register({}), 0xFFFFFFFFu);
    // Every length around the eight-byte stride, and blocks fed in pieces.
    const Bytes data = SampleData(1000, 99);
    for (size_t n : {1u, 7u, 8u, 9u, 15u, 16u, 17u, 1000u}) {
        const Bytes part(data.begin(), data.begin() + static_cast<long>(n));
        EXPECT_EQ(Register(part), JamCrc(part)) << n;
    }
    uint32_t r = format::kCrc32Start;
    for (size_t at = 0; at < data.size(); at += 13) {
        const uint32_t n = static_cast<uint32_t>(std::min<size_t>(13, data.size() - at));
        format::UpdateCrc32(r, data.data() + at, n);
    }
    EXPECT_EQ(r, JamCrc(data));
}

}  // namespace
}  // namespace archive_test
