// The adaptive model: its invariants, where it rebuilds, and how deep its codes get.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "format/lzhuf_model.h"

namespace {

using format::LzhufModel;

// Weights never decrease by index, every internal node weighs what its two
// children weigh, and parent links agree with child links.
void ExpectSiblingProperty(const LzhufModel& m) {
    for (int i = 0; i < LzhufModel::kNodes; ++i) {
        ASSERT_LE(m.freq[i], m.freq[i + 1]) << "node " << i;
        const int c = m.child[i];
        if (c >= LzhufModel::kNodes) {
            ASSERT_EQ(m.parent[c], i);
        } else {
            ASSERT_EQ(c % 2, 0);
            ASSERT_EQ(m.freq[i], m.freq[c] + m.freq[c + 1]) << "node " << i;
            ASSERT_EQ(m.parent[c], i);
            ASSERT_EQ(m.parent[c + 1], i);
        }
    }
    ASSERT_EQ(m.freq[LzhufModel::kNodes], 0xFFFF);
}

int MaxCodeLength(const LzhufModel& m) {
    int d = 0;
    for (int s = 0; s < LzhufModel::kSymbols; ++s) d = std::max(d, m.CodeLength(s));
    return d;
}

TEST(LzhufModel, InitialModelIsBalancedAndConsistent) {
    LzhufModel m;
    m.Init();
    ExpectSiblingProperty(m);
    EXPECT_EQ(m.freq[LzhufModel::kRoot], 314);
    EXPECT_EQ(m.parent[LzhufModel::kRoot], 0);
    for (int s = 0; s < LzhufModel::kSymbols; ++s) {
        EXPECT_GE(m.CodeLength(s), 8);
        EXPECT_LE(m.CodeLength(s), 9);
    }
}

TEST(LzhufModel, FirstRebuildComesWithSymbol52935OrWith32455UnderTheClassicLimit) {
    for (const auto& [limit, first] : {std::pair{0xD000, 52935}, std::pair{0x8000, 32455}}) {
        LzhufModel m(static_cast<uint16_t>(limit));
        m.Init();
        for (int n = 1; n < first; ++n) m.Update(n % 7 == 0 ? 300 : n % 256);
        EXPECT_EQ(m.freq[LzhufModel::kRoot], limit);  // one more per symbol, from 314
        m.Update(65);
        EXPECT_LT(m.freq[LzhufModel::kRoot], limit / 2 + 400);
        ExpectSiblingProperty(m);
    }
}

TEST(LzhufModel, RebuildHalvesOddWeightsUpwardAndKeepsLeafOrder) {
    LzhufModel m;
    m.Init();
    for (int i = 0; i < 4; ++i) m.Update(10);  // symbol 10 weighs 5
    m.Rebuild();
    ExpectSiblingProperty(m);
    EXPECT_EQ(m.freq[m.parent[LzhufModel::kNodes + 10]], 3);
    EXPECT_EQ(m.freq[m.parent[LzhufModel::kNodes + 11]], 1);
    EXPECT_EQ(m.freq[LzhufModel::kRoot], 313 + 3);
}

// A leaf at depth d in a tree with the sibling property needs a root weight of
// at least Fibonacci(d + 2); the root never exceeds 0xD000 = 53248 < F(25), so
// no code is longer than 22 bits. The decoder's fast path relies on far less
// (42 bits); these schedules try to drive the depth up and check the bound.
TEST(LzhufModel, CodesStayWithinTheFibonacciBoundUnderSkewedSchedules) {
    std::mt19937 rng(3);
    int deepest = 0;
    for (int schedule = 0; schedule < 3; ++schedule) {
        LzhufModel m;
        m.Init();
        // Weights growing like Fibonacci numbers on a few symbols.
        std::vector<int> counts;
        for (int a = 1, b = 1; counts.size() < 21; std::tie(a, b) = std::pair{b, a + b}) {
            counts.push_back(a);
        }
        for (int round = 0; round < 3; ++round) {
            for (size_t i = 0; i < counts.size(); ++i) {
                const int symbol = schedule == 0   ? static_cast<int>(i)
                                   : schedule == 1 ? 313 - static_cast<int>(i)
                                                   : static_cast<int>(rng() % 314);
                for (int k = 0; k < counts[i]; ++k) m.Update(symbol);
                deepest = std::max(deepest, MaxCodeLength(m));
            }
            ExpectSiblingProperty(m);
        }
    }
    EXPECT_GE(deepest, 12);
    EXPECT_LE(deepest, 22);
}

TEST(LzhufModel, RandomUpdatesKeepTheSiblingPropertyAcrossRebuilds) {
    for (uint16_t limit : {uint16_t{0x8000}, uint16_t{0xD000}}) {
        LzhufModel m(limit);
        m.Init();
        std::mt19937 rng(limit);
        for (int n = 0; n < 150000; ++n) {
            // Skewed: a few symbols very often.
            const int s =
                rng() % 4 == 0 ? static_cast<int>(rng() % 314) : static_cast<int>(rng() % 6);
            m.Update(s);
            if (n % 10007 == 0) ExpectSiblingProperty(m);
        }
        ExpectSiblingProperty(m);
        EXPECT_LE(MaxCodeLength(m), 22);
    }
}

// The decoder counts a path itself and hands the model the first node that
// must move; the result must be the model Update builds.
TEST(LzhufModel, FinishUpdateFromTheFirstHeavyNodeMatchesUpdate) {
    LzhufModel a, b;
    a.Init();
    b.Init();
    std::mt19937 rng(7);
    int finished = 0;
    for (int n = 0; n < 40000; ++n) {
        const int s = rng() % 3 == 0 ? static_cast<int>(rng() % 314) : static_cast<int>(rng() % 9);
        a.Update(s);
        if (b.freq[LzhufModel::kRoot] == b.RebuildLimit()) {
            b.Update(s);
            continue;
        }
        // Count from the leaf up to the root (whose parent is 0) or to the
        // first node that outweighs the next one.
        unsigned c = b.parent[LzhufModel::kNodes + s];
        bool moves = false;
        do {
            moves = ++b.freq[c] > b.freq[c + 1];
        } while (!moves && (c = b.parent[c]) != 0);
        if (moves) {
            b.FinishUpdate(c);
            ++finished;
        }
        ASSERT_EQ(0, std::memcmp(a.freq, b.freq, sizeof a.freq)) << "symbol " << n;
        ASSERT_EQ(0, std::memcmp(a.child, b.child, sizeof a.child)) << "symbol " << n;
        ASSERT_EQ(0, std::memcmp(a.parent, b.parent, sizeof a.parent)) << "symbol " << n;
    }
    EXPECT_GT(finished, 1000);
}

}  // namespace
