// The compressed-chunk driver on real files: blocks of 8192 to the callback,
// chunks cut anywhere, and its failures.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "bootstrap/dos_file.h"
#include "bootstrap/expand_chunk.h"
#include "lzhuf_test_support.h"
#include "packer/lzhuf_encoder.h"
#include "support/host_files.h"

namespace {

using lzhuf_test::Bytes;
namespace fs = std::filesystem;

struct Recorder {
    std::vector<size_t> blocks;
    Bytes seen;
    int refuseAt = -1;  // index of the block to answer 0 to
};

int16_t Record(const uint8_t* block, uint16_t count, void* context) {
    auto* r = static_cast<Recorder*>(context);
    r->blocks.push_back(count);
    if (static_cast<int>(r->blocks.size()) - 1 == r->refuseAt) return 0;
    r->seen.insert(r->seen.end(), block, block + count);
    return 1;
}

class ExpandChunk : public testing::Test {
  protected:
    void SetUp() override {
        dir_ = kwtest::MakeHostTempDir("lzhuf_chunk");
        bootstrap::ResetDecoder();
    }
    void TearDown() override { kwtest::RemoveHostTree(dir_.string()); }

    std::string Path(const char* name) const { return (dir_ / name).string(); }

    void WriteFile(const char* name, const Bytes& data) const {
        std::ofstream(dir_ / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(data.data()),
                   static_cast<std::streamsize>(data.size()));
    }
    Bytes ReadFile(const char* name) const {
        std::ifstream in(dir_ / name, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }

    // Decodes the file "in" as chunks of the given sizes into "out".
    std::vector<int64_t> Expand(const std::vector<uint32_t>& chunks, Recorder& r) {
        const bootstrap::DosHandle in = bootstrap::DosOpen(Path("in").c_str(), 0).value;
        const bootstrap::DosHandle out = bootstrap::DosCreate(Path("out").c_str(), 0).value;
        EXPECT_GE(in, 0);
        EXPECT_GE(out, 0);
        // Each chunk's byte count, or -1 when it failed.
        std::vector<int64_t> results;
        for (size_t i = 0; i < chunks.size(); ++i) {
            const bootstrap::ExpandedChunk expanded = bootstrap::ExpandCompressedChunk(
                in, out, chunks[i], i + 1 == chunks.size(), Record, &r);
            results.push_back(expanded.result.Ok() ? static_cast<int64_t>(expanded.written) : -1);
        }
        uint8_t after[4] = {};
        afterChunks_ = bootstrap::DosRead(in, after, sizeof after).value;
        afterByte_ = after[0];
        bootstrap::DosClose(in);
        bootstrap::DosClose(out);
        return results;
    }

    fs::path dir_;
    int32_t afterChunks_ = 0;
    uint8_t afterByte_ = 0;
};

TEST_F(ExpandChunk, OneChunkArrivesInBlocksOf8192AndEndsAFewBytesPastAMultiple) {
    for (size_t size : {size_t{8192 * 2 + 5}, size_t{8192 * 3}, size_t{100}}) {
        SCOPED_TRACE(size);
        const Bytes data = lzhuf_test::TextSample(size, 3);
        Bytes stream = packer::CompressLzhuf(data);
        const auto streamSize = static_cast<uint32_t>(stream.size());
        stream.push_back(0xA5);  // the next chunk header would start here
        WriteFile("in", stream);
        Recorder r;
        EXPECT_EQ(Expand({streamSize}, r), std::vector<int64_t>{static_cast<int64_t>(size)});
        EXPECT_EQ(ReadFile("out"), data);
        EXPECT_EQ(r.seen, data);
        for (size_t i = 0; i + 1 < r.blocks.size(); ++i) EXPECT_EQ(r.blocks[i], 8192u);
        // A last byte that fills the buffer ends the stream without an empty block.
        EXPECT_EQ(r.blocks.back(), size % 8192 == 0 ? 8192 : size % 8192);
        EXPECT_EQ(afterChunks_, 1);  // the handle stands just behind the data
        EXPECT_EQ(afterByte_, 0xA5);
        EXPECT_FALSE(bootstrap::ProgramDecoder().InProgress());
    }
}

TEST_F(ExpandChunk, AStreamCutIntoChunksAnywhereDecodesWhole) {
    const Bytes data = lzhuf_test::BinaryLike(70000, 8);
    const Bytes stream = packer::CompressLzhuf(data);
    WriteFile("in", stream);
    const auto total = static_cast<uint32_t>(stream.size());
    for (const std::vector<uint32_t>& cut :
         {std::vector<uint32_t>{1, total - 1}, std::vector<uint32_t>{9000, 3, 0, total - 9003},
          std::vector<uint32_t>{total - 1, 1}, std::vector<uint32_t>{total, 0}}) {
        Recorder r;
        const auto results = Expand(cut, r);
        int64_t sum = 0;
        for (int64_t n : results) {
            ASSERT_GE(n, 0);
            sum += n;
        }
        EXPECT_EQ(sum, static_cast<int64_t>(data.size()));
        EXPECT_EQ(ReadFile("out"), data);
        // Only each chunk's last block may be short: count the short ones.
        size_t shortBlocks =
            std::count_if(r.blocks.begin(), r.blocks.end(), [](size_t n) { return n != 8192; });
        EXPECT_LE(shortBlocks, cut.size());
        EXPECT_FALSE(bootstrap::ProgramDecoder().InProgress());
    }
}

TEST_F(ExpandChunk, AnArchiveEndingInsideTheChunkFailsWithoutHandingOverTheRest) {
    const Bytes data = lzhuf_test::TextSample(30000, 4);
    const Bytes stream = packer::CompressLzhuf(data);
    WriteFile("in", stream);
    Recorder r;
    EXPECT_EQ(Expand({static_cast<uint32_t>(stream.size()) + 10}, r), std::vector<int64_t>{-1});
    // Full blocks went through; the partial one in the buffer did not.
    for (size_t n : r.blocks) EXPECT_EQ(n, 8192u);
    EXPECT_EQ(ReadFile("out").size(), r.blocks.size() * 8192);
}

TEST_F(ExpandChunk, ARefusedBlockIsNotWritten) {
    const Bytes data = lzhuf_test::TextSample(30000, 6);
    const Bytes stream = packer::CompressLzhuf(data);
    WriteFile("in", stream);
    Recorder r;
    r.refuseAt = 1;
    EXPECT_EQ(Expand({static_cast<uint32_t>(stream.size())}, r), std::vector<int64_t>{-1});
    EXPECT_EQ(r.blocks.size(), 2u);
    EXPECT_EQ(ReadFile("out"), Bytes(data.begin(), data.begin() + 8192));
}

// An archive may end with a chunk that carries no data after the whole stream:
// the decoder still gets its final block, and the stream's last bits arrive.
TEST_F(ExpandChunk, AnEmptyLastChunkEndsTheStreamWithItsLastBytes) {
    const Bytes data = lzhuf_test::TextSample(2232, 1);
    const Bytes stream = packer::CompressLzhuf(data);
    WriteFile("in", stream);
    Recorder r;
    const auto results = Expand({static_cast<uint32_t>(stream.size()), 0}, r);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0] + results[1], static_cast<int64_t>(data.size()));
    EXPECT_GT(results[1], 0) << "the final bits decoded nothing";
    EXPECT_EQ(ReadFile("out"), data);
    EXPECT_FALSE(bootstrap::ProgramDecoder().InProgress());
}

TEST_F(ExpandChunk, ASizeBeyondTheFileFailsEvenAbove2GiB) {
    WriteFile("in", lzhuf_test::RandomBytes(70000, 2));
    Recorder r;
    EXPECT_EQ(Expand({0xFFFFFFFBu}, r), std::vector<int64_t>{-1});
}

}  // namespace
