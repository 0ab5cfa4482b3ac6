// Decoder rules on hand-made streams: the distance code, the initial window,
// overlapping copies, the end of the stream, resets and the program-wide decoder.
#include <gtest/gtest.h>

#include "lzhuf_test_support.h"

namespace {

using lzhuf_test::Bytes;
using lzhuf_test::StreamWriter;

Bytes Text(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

TEST(LzhufDistanceTables, FollowTheCanonicalCodeLengths) {
    const auto& t = format::kDistanceTables;
    for (int h = 0x00; h <= 0x1F; ++h) EXPECT_EQ(t.upper[h] * 16 + t.codeLength[h], 0 * 16 + 3);
    for (int h = 0x20; h <= 0x2F; ++h) EXPECT_EQ(t.upper[h] * 16 + t.codeLength[h], 1 * 16 + 4);
    EXPECT_EQ(t.upper[0x30], 2);
    EXPECT_EQ(t.upper[0x50], 4);
    EXPECT_EQ(t.codeLength[0x50], 5);
    EXPECT_EQ(t.upper[0xF0], 48);
    EXPECT_EQ(t.codeLength[0xF0], 8);
    EXPECT_EQ(t.upper[0xFF], 63);
    EXPECT_EQ(t.codeLength[0xFF], 8);
    for (int u = 0; u < 64; ++u) {
        const int len = format::DistanceCodeLength(u);
        EXPECT_EQ(t.upper[t.code[u] << (8 - len)], u);
    }
}

TEST(LzhufDecoder, MatchesAtTheStartReadSpacesAndDistanceZeroRepeatsTheLastByte) {
    StreamWriter w;
    w.Match(5, 100);  // before anything was written: spaces
    w.Literal('x');
    w.Match(60, 4095);  // the farthest reach: still spaces, then the 'x'
    w.Match(7, 0);      // repeats the byte just written
    w.Literal('a');
    w.Literal('b');
    w.Match(6, 1);  // overlapping copy of "ab"
    const Bytes stream = w.Finish();
    Bytes expected = Text("     x");
    Bytes far(60, ' ');
    expected.insert(expected.end(), far.begin(), far.end());
    expected.insert(expected.end(), 7, ' ');
    const Bytes tail = Text("abababab");
    expected.insert(expected.end(), tail.begin(), tail.end());
    EXPECT_EQ(lzhuf_test::DecodeWhole(stream), expected);
    EXPECT_EQ(lzhuf_test::Decode(
                  stream, [](size_t) { return 1; }, 1),
              expected);
}

TEST(LzhufDecoder, FarthestDistanceReachesTheByteWritten4096Earlier) {
    StreamWriter w;
    Bytes expected;
    for (int i = 0; i < 4096; ++i) {
        const auto b = static_cast<uint8_t>((i * 7 + i / 256) & 0xFF);
        w.Literal(b);
        expected.push_back(b);
    }
    w.Match(10, 4095);
    expected.insert(expected.end(), expected.begin(), expected.begin() + 10);
    EXPECT_EQ(lzhuf_test::DecodeWhole(w.Finish()), expected);
}

// The stream ends where the final block's bits run out: a code cut short is
// dropped, a match whose distance lacks its 8 opening bits is dropped, and a
// match lacking some of its extra distance bits takes what is left only when
// enough remain.
TEST(LzhufDecoder, EndOfStreamRulesInTheFinalBlock) {
    for (int prefix = 0; prefix < 8; ++prefix) {
        SCOPED_TRACE(testing::Message() << "prefix literals " << prefix);
        Bytes head;
        auto start = [&](StreamWriter& w) {
            head.clear();
            for (int i = 0; i < prefix + 1; ++i) {
                w.Literal(static_cast<uint8_t>('a' + i));
                head.push_back(static_cast<uint8_t>('a' + i));
            }
        };
        {
            // Partial code: as many bits of a 8-9 bit code as fill the last byte.
            StreamWriter w;
            start(w);
            const int room = 8 - w.BitCount() % 8;
            if (room < w.CodeLength('z')) {
                w.PartialSymbol('z', room);
                EXPECT_EQ(lzhuf_test::DecodeWhole(w.Finish()), head);
            }
        }
        {
            // A match symbol and fewer than 8 distance bits: the match is dropped.
            StreamWriter w;
            start(w);
            w.PartialSymbol(256 + 10, 99);
            const int room = (8 - w.BitCount() % 8) % 8;
            w.Bits(0x7F, room);  // ones, so zero padding cannot stand in
            EXPECT_EQ(lzhuf_test::DecodeWhole(w.Finish()), head);
            EXPECT_EQ(lzhuf_test::Decode(
                          w.Finish(), [](size_t) { return 1; }, 1),
                      head);
        }
        {
            // 8 distance bits h = 0xFF (value 63, 6 extra bits), then the rest of
            // the byte: fewer than 6 left ends the stream, 6 or 7 left decode.
            StreamWriter w;
            start(w);
            w.PartialSymbol(256 + 1, 99);  // length 4
            w.Bits(0xFF, 8);
            const int room = (8 - w.BitCount() % 8) % 8;
            w.Bits(0, room);
            Bytes expected = head;
            if (room >= 6) {
                // distance 63 * 64 + 0b111111 << ... : low bits = last 0 bits of h + x
                const unsigned distance = 63 * 64 + (((0xFFu << 6) | 0u) & 63u);
                ASSERT_EQ(distance, 4032u);
                expected.insert(expected.end(), 4, ' ');  // far back: initial spaces
            }
            EXPECT_EQ(lzhuf_test::DecodeWhole(w.Finish()), expected) << "room " << room;
        }
    }
}

TEST(LzhufDecoder, EmptyFinalInputEndsAtOnceAndEmptyPartialInputAsksForMore) {
    bootstrap::LzhufDecoder d;
    uint8_t out[4];
    uint16_t in = 0, o = 0;
    EXPECT_EQ(d.Step(nullptr, out, in, o, 0, 4, false), 0);
    EXPECT_EQ(d.LastStop(), bootstrap::NeedsInput);
    EXPECT_TRUE(d.InProgress());
    EXPECT_EQ(d.Step(nullptr, out, in, o, 0, 4, true), 0);
    EXPECT_EQ(d.LastStop(), bootstrap::StreamEnded);
    EXPECT_FALSE(d.InProgress());
}

TEST(LzhufDecoder, ResetAbandonsAStreamAndTheProgramDecoderRunsOneStreamAtATime) {
    StreamWriter w;
    for (char c : std::string("hello, world")) w.Literal(static_cast<uint8_t>(c));
    const Bytes stream = w.Finish();
    uint8_t out[64];
    uint16_t in = 0, o = 0;
    // Half a stream, then a reset: the next call starts afresh.
    bootstrap::ResetDecoder();
    bootstrap::ProgramDecoder().Step(stream.data(), out, in, o, 5, sizeof out, false);
    EXPECT_EQ(bootstrap::ProgramDecoder().LastStop(), bootstrap::NeedsInput);
    bootstrap::ResetDecoder();
    in = 0;
    o = 0;
    const uint16_t n = bootstrap::ProgramDecoder().Step(
        stream.data(), out, in, o, static_cast<uint16_t>(stream.size()), sizeof out, true);
    EXPECT_EQ(Bytes(out, out + n), Text("hello, world"));
    EXPECT_EQ(in, stream.size());
    EXPECT_FALSE(bootstrap::ProgramDecoder().InProgress());
}

TEST(LzhufDecoder, DamagedStreamsStayInsideTheirBuffers) {
    // Arbitrary bytes decode to something, never outside the output buffer.
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        const Bytes junk = lzhuf_test::RandomBytes(3000, seed);
        const Bytes whole = lzhuf_test::DecodeWhole(junk);
        EXPECT_EQ(lzhuf_test::Decode(
                      junk, [](size_t i) { return 1 + i % 13; }, 3),
                  whole);
    }
}

}  // namespace
