// Streams from our encoder decode to their input, however they are cut.
#include <gtest/gtest.h>

#include <random>

#include "lzhuf_test_support.h"
#include "packer/lzhuf_encoder.h"

namespace {

using lzhuf_test::Bytes;

// A labelled input for the round trip; the label shows in failure traces and chooses which samples
// must also shrink.
struct Sample {
    const char* name;
    Bytes data;
};

std::vector<Sample> Samples() {
    Bytes runs;
    // Forty runs of the byte i, each 1 + (i * 37) % 300 long: i = 1 gives 38 bytes, i = 9 gives 1
    // + 333 % 300 = 34.
    for (int i = 0; i < 40; ++i)
        runs.insert(runs.end(), 1 + (i * 37) % 300, static_cast<uint8_t>(i));
    // 150000 text bytes followed by 50000 binary-like bytes make 200000, so offsets pass 65536 and
    // the text and binary statistics meet in one stream.
    Bytes large = lzhuf_test::TextSample(150000, 7);
    const Bytes bin = lzhuf_test::BinaryLike(50000, 3);
    large.insert(large.end(), bin.begin(), bin.end());
    return {
        {"empty", {}},
        {"one_byte", {'A'}},
        {"one_space", {' '}},
        {"zero_run", Bytes(10000, 0)},
        {"space_run", Bytes(5000, ' ')},
        {"runs", runs},
        {"text", lzhuf_test::TextSample(20000)},
        {"random", lzhuf_test::RandomBytes(20000)},
        {"binary", lzhuf_test::BinaryLike(30000)},
        {"over_64k_mixed", large},
    };
}

// Every sample must decode to itself, the empty one included. Only text and a zero run must come
// out under half their size, since random bytes can grow.
TEST(LzhufRoundTrip, EverySampleDecodesWholeAndCompressesWhereItCan) {
    for (const auto& s : Samples()) {
        SCOPED_TRACE(s.name);
        const Bytes stream = packer::CompressLzhuf(s.data);
        EXPECT_EQ(lzhuf_test::DecodeWhole(stream), s.data);
        if (std::string(s.name) == "text" || std::string(s.name) == "zero_run") {
            EXPECT_LT(stream.size(), s.data.size() / 2);
        }
    }
}

TEST(LzhufRoundTrip, AnyBlockSizeAndOutputCapacityGiveTheSameBytes) {
    const Bytes data = lzhuf_test::TextSample(30000, 5);
    const Bytes stream = packer::CompressLzhuf(data);
    struct Case {
        size_t piece;
        uint16_t capacity;
    };
    // Piece 1 feeds one byte per block and capacity 1 takes one output byte per call; 60000 puts
    // the whole stream in one block. The 7/60, 8/61 and 8192/59 pairs mix sizes that do not divide
    // evenly.
    for (const Case c :
         {Case{1, 1}, Case{1, 8192}, Case{3, 7}, Case{7, 60}, Case{8, 61}, Case{9, 1}, Case{100, 1},
          Case{8192, 1}, Case{8192, 59}, Case{60000, 1}, Case{17, 4096}}) {
        SCOPED_TRACE(testing::Message() << "piece " << c.piece << " capacity " << c.capacity);
        EXPECT_EQ(lzhuf_test::Decode(
                      stream, [&](size_t) { return c.piece; }, c.capacity),
                  data);
    }
}

TEST(LzhufRoundTrip, RandomBlockSizesAndCapacities) {
    const Bytes data = lzhuf_test::BinaryLike(40000, 11);
    const Bytes stream = packer::CompressLzhuf(data);
    std::mt19937 rng(42);
    for (int round = 0; round < 20; ++round) {
        // One generator feeds both the capacity and the piece lambda, so each round's block sizes
        // depend on how many calls the round before it made; seed 42 keeps the whole sequence
        // repeatable.
        const uint16_t capacity = static_cast<uint16_t>(1 + rng() % 200);
        EXPECT_EQ(lzhuf_test::Decode(
                      stream, [&](size_t) { return 1 + rng() % 40; }, capacity),
                  data);
    }
}

TEST(LzhufRoundTrip, EveryCutOfASmallStream) {
    Bytes data = lzhuf_test::TextSample(600, 9);
    const Bytes tail = lzhuf_test::RandomBytes(60, 2);
    data.insert(data.end(), tail.begin(), tail.end());
    const Bytes stream = packer::CompressLzhuf(data);
    // Every single cut point, once with a large output buffer and once with a single byte of
    // output per call.
    for (size_t cut = 1; cut < stream.size(); ++cut) {
        ASSERT_EQ(lzhuf_test::DecodeCut(stream, {cut}, 8192), data) << "cut " << cut;
        ASSERT_EQ(lzhuf_test::DecodeCut(stream, {cut}, 1), data) << "cut " << cut;
    }
    // Two cuts close together, so that one block is shorter than a code.
    for (size_t cut = 1; cut + 2 < stream.size(); cut += 3) {
        // Cuts at cut, cut + 1 and cut + 2 make two one-byte blocks in a row, so a code can span
        // three blocks.
        ASSERT_EQ(lzhuf_test::DecodeCut(stream, {cut, cut + 1, cut + 2}, 13), data);
    }
}

TEST(LzhufRoundTrip, PiecesFedToTheEncoderInAnySizesGiveADecodableStream) {
    const Bytes data = lzhuf_test::TextSample(100000, 4);
    // Piece 1 makes 100000 Write calls; 4157 leaves a short last piece; 70000 gives one large
    // piece and a 30000-byte rest.
    for (size_t piece : {size_t{1}, size_t{1000}, size_t{4157}, size_t{70000}}) {
        packer::LzhufEncoder encoder;
        Bytes stream;
        for (size_t at = 0; at < data.size(); at += piece) {
            const size_t n = std::min(piece, data.size() - at);
            encoder.Write({data.data() + at, n}, stream);
        }
        encoder.Finish(stream);
        // InputSize counts the bytes over all Write calls, whatever their sizes.
        EXPECT_EQ(encoder.InputSize(), data.size());
        EXPECT_EQ(lzhuf_test::DecodeWhole(stream), data) << "piece " << piece;
    }
}

TEST(LzhufRoundTrip, StreamsPastSeveralModelRebuilds) {
    // Random bytes code as one literal symbol each: 200000 symbols pass the
    // rebuild at 52935 symbols three times.
    const Bytes random = lzhuf_test::RandomBytes(200000, 13);
    EXPECT_EQ(lzhuf_test::DecodeWhole(packer::CompressLzhuf(random)), random);
    // The same under the classic limit, which the cross-check tools use.
    packer::LzhufEncoderOptions classic;
    classic.rebuildLimit = 0x8000;
    const Bytes text = lzhuf_test::TextSample(300000, 21);
    // The decoder must be given the same 0x8000 limit as the encoder, or its model diverges at the
    // first rebuild.
    EXPECT_EQ(lzhuf_test::DecodeWhole(packer::CompressLzhuf(text, classic), 0x8000), text);
}

TEST(LzhufRoundTrip, DecodingWithTheWrongRebuildLimitDivergesAfterTheFirstRebuild) {
    // Guards the limit itself: a model that rebuilt at 0x8000 must not agree.
    const Bytes random = lzhuf_test::RandomBytes(60000, 8);
    const Bytes stream = packer::CompressLzhuf(random);
    const Bytes wrong = lzhuf_test::DecodeWhole(stream, 0x8000);
    ASSERT_GE(wrong.size(), 32455u);
    // Under 0x8000 the model first rebuilds on the 32455th symbol, and each random byte here is
    // one literal symbol, so the first 32455 bytes decode alike under both limits.
    EXPECT_TRUE(std::equal(random.begin(), random.begin() + 32455, wrong.begin()));
    EXPECT_NE(wrong, random);
}

}  // namespace
