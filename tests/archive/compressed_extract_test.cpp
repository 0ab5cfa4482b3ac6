// Compressed archives through ExtractArchive: one LZHUF stream cut into
// chunks and volumes, and extractions that leave the program-wide decoder
// mid-stream must not spoil the next one.
#include <gtest/gtest.h>

#include "archive_bytes.h"
#include "bootstrap/archive.h"
#include "extract_recorder.h"
#include "packer/lzhuf_encoder.h"
#include "temp_dir.h"

namespace archive_test {
namespace {

// A compressed archive of data whose stream is cut at the given offsets, each
// piece with its kind.
Bytes CompressedArchive(const Bytes& data, const std::vector<std::pair<uint32_t, size_t>>& cuts,
                        uint32_t lastKind) {
    const Bytes stream = packer::CompressLzhuf(data);
    HeaderFields header;
    header.flags = 0x40;
    header.fileSize = static_cast<uint32_t>(data.size());
    header.checkValue = JamCrc(data);
    Bytes out = HeaderBytes(header);
    size_t at = 0;
    for (auto [kind, end] : cuts) {
        out = Concat({out, ChunkBytes({.kind = kind,
                                       .data = Bytes(stream.begin() + static_cast<long>(at),
                                                     stream.begin() + static_cast<long>(end))})});
        at = end;
    }
    return Concat(
        {out, ChunkBytes({.kind = lastKind,
                          .data = Bytes(stream.begin() + static_cast<long>(at), stream.end())})});
}

TEST(CompressedExtract, StreamCutIntoChunksAtAnyByteDecodesWhole) {
    TempDir dir;
    const Bytes data = SampleData(30000, 31);
    const size_t streamSize = packer::CompressLzhuf(data).size();
    for (size_t cut : {size_t{1}, size_t{2}, streamSize / 3, streamSize - 1}) {
        SCOPED_TRACE(cut);
        const std::string archive =
            dir.Write("A", CompressedArchive(data, {{5, cut}, {0x10, cut + 1}}, 3));
        ExtractRecorder recorder;
        ASSERT_EQ(recorder.Extract(archive, dir.Path("OUT")), 0);
        EXPECT_EQ(ReadAll(dir.Path("OUT")), data);
    }
}

TEST(CompressedExtract, ArchiveEndingInsideCompressedDataGivesMinusOne) {
    TempDir dir;
    const Bytes whole = CompressedArchive(SampleData(20000, 32), {}, 0);
    const std::string archive = dir.Write("A", Bytes(whole.begin(), whole.end() - 10));
    ExtractRecorder recorder;
    EXPECT_EQ(recorder.Extract(archive, dir.Path("OUT")), bootstrap::kExtractChunkFailed);
}

// Each earlier extraction leaves the decoder mid-stream; the next compressed
// extraction must still start from a fresh stream.
TEST(CompressedExtract, NextExtractionStartsFromAnIdleDecoder) {
    TempDir dir;
    const Bytes first = SampleData(50000, 33);
    const Bytes second = SampleData(40000, 34);
    const size_t firstStream = packer::CompressLzhuf(first).size();
    const std::string good = dir.Write("GOOD", CompressedArchive(second, {{5, 1000}}, 0));

    struct Case {
        const char* what;
        Bytes archive;
        int refuseBlock;
    };
    const std::vector<Case> cases = {
        // Every byte in a continuing chunk, then an empty chunk ending the
        // archive: the empty chunk is never handed to the decoder.
        {"empty last chunk", CompressedArchive(first, {{5, firstStream}}, 0), -1},
        {"refused block", CompressedArchive(first, {}, 0), 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ExtractRecorder earlier;
        earlier.refuseBlock = c.refuseBlock;
        earlier.Extract(dir.Write("EARLIER", c.archive), dir.Path("OUT1"));
        if (c.refuseBlock < 0) {
            const auto blocks = earlier.Blocks();
            ASSERT_FALSE(blocks.empty());
            EXPECT_EQ(blocks.back().size, 0);  // the empty last chunk's one block call
        }
        ExtractRecorder next;
        ASSERT_EQ(next.Extract(good, dir.Path("OUT2")), 0);
        EXPECT_EQ(ReadAll(dir.Path("OUT2")), second);
    }
}

}  // namespace
}  // namespace archive_test
