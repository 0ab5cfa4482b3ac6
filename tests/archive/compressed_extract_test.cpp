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
        ASSERT_EQ(recorder.Extract(archive, dir.Path("OUT")), bootstrap::ExtractResult::kOk);
        EXPECT_EQ(ReadAll(dir.Path("OUT")), data);
    }
}

TEST(CompressedExtract, ArchiveEndingInsideCompressedDataGivesMinusOne) {
    TempDir dir;
    const Bytes whole = CompressedArchive(SampleData(20000, 32), {}, 0);
    const std::string archive = dir.Write("A", Bytes(whole.begin(), whole.end() - 10));
    ExtractRecorder recorder;
    EXPECT_EQ(recorder.Extract(archive, dir.Path("OUT")), bootstrap::ExtractResult::kChunkFailed);
}

// Another writer may put the whole stream into a continuing chunk and end the
// archive with an empty one: the stream's last bits still decode, the last
// bytes arrive, and the decoder ends idle.
TEST(CompressedExtract, AnEmptyChunkEndingTheArchiveStillEndsTheStream) {
    TempDir dir;
    for (size_t size : {size_t{2232}, size_t{50000}}) {
        SCOPED_TRACE(size);
        const Bytes data = SampleData(size, 33);
        const size_t stream = packer::CompressLzhuf(data).size();
        ExtractRecorder recorder;
        ASSERT_EQ(recorder.Extract(dir.Write("A", CompressedArchive(data, {{5, stream}}, 0)),
                                   dir.Path("OUT")),
                  bootstrap::ExtractResult::kOk);
        EXPECT_EQ(ReadAll(dir.Path("OUT")), data);
    }
}

// An extraction stopped part-way leaves the program-wide decoder mid-stream;
// the next extraction must still start from a fresh stream.
TEST(CompressedExtract, NextExtractionStartsFromAnIdleDecoder) {
    TempDir dir;
    const Bytes second = SampleData(40000, 34);
    const std::string good = dir.Write("GOOD", CompressedArchive(second, {{5, 1000}}, 0));
    ExtractRecorder earlier;
    earlier.refuseBlock = 2;
    ASSERT_EQ(earlier.Extract(dir.Write("EARLIER", CompressedArchive(SampleData(50000, 33), {}, 0)),
                              dir.Path("OUT1")),
              bootstrap::ExtractResult::kChunkFailed);
    ExtractRecorder next;
    ASSERT_EQ(next.Extract(good, dir.Path("OUT2")), bootstrap::ExtractResult::kOk);
    EXPECT_EQ(ReadAll(dir.Path("OUT2")), second);
}

}  // namespace
}  // namespace archive_test
