// The archive writer, checked by walking its files byte by byte and by
// extracting them again through ExtractArchive.
#include "packer/archive_writer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <ctime>

#include "archive_bytes.h"
#include "bootstrap/archive.h"
#include "extract_recorder.h"
#include "temp_dir.h"

namespace archive_test {
namespace {

// Reads the inverse of Put32. The caller must keep at + 3 inside b.
uint32_t Get32(const Bytes& b, size_t at) {
    return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
           static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

// volume is the 0-based index into the volumes list.
struct WalkedChunk {
    size_t volume;
    uint32_t kind;
    uint32_t size;
};

// Walks the chunk headers of every volume independently of the reader.
std::vector<WalkedChunk> WalkChunks(const std::vector<std::string>& volumes) {
    std::vector<WalkedChunk> out;
    for (size_t v = 0; v < volumes.size(); ++v) {
        const Bytes b = ReadAll(volumes[v]);
        // Only the first volume begins with the header, 47 bytes plus the name length from byte
        // 12. For "REPORT.DOC" the first chunk starts at 57.
        size_t at = v == 0 ? 47 + b.at(12) : 0;
        while (at < b.size()) {
            EXPECT_EQ(std::memcmp(&b.at(at), "CHNK", 4), 0);
            // The version is 0x0100, low byte first. Kind is at +8 and size at +12, giving a
            // 16-byte chunk header.
            EXPECT_EQ(b.at(at + 4), 0x00);
            EXPECT_EQ(b.at(at + 5), 0x01);
            const uint32_t size = Get32(b, at + 12);
            out.push_back({v, Get32(b, at + 8), size});
            at += 16 + size;
        }
        // Each volume must end exactly at a chunk boundary, with no tail and no cut chunk.
        EXPECT_EQ(at, b.size());
    }
    return out;
}

// A chunkSize or volumeSize of 0 leaves that limit's check out of the test. The kind defaults hold
// unless an instance overrides them.
struct Layout {
    const char* what;
    bool compress;
    uint32_t chunkSize;
    uint64_t volumeSize;
    uint32_t continueKind = 5;
    uint32_t volumeEndKind = 1;
    uint32_t archiveEndKind = 0;
};

class ArchiveWriterTest : public ::testing::TestWithParam<Layout> {
  protected:
    void SetUp() override {
        // Fixes the zone, so the packed date and time of the stamp come out the same on every
        // machine.
        setenv("TZ", "UTC", 1);
        tzset();
    }
    TempDir dir;
};

TEST_P(ArchiveWriterTest, RoundTripKeepsBytesStampAndLayoutRules) {
    const Layout& layout = GetParam();
    // At 70000 bytes, even StoredChunks (7000 per chunk) needs at least ten chunks.
    const Bytes data = SampleData(70000, 21);
    const std::string input = dir.Write("REPORT.DOC", data);
    // UTIME_OMIT keeps the access time. Only the modification time is set, and extraction must
    // restore it.
    struct timespec times[2] = {{0, UTIME_OMIT}, {981173106, 0}};  // 2001-02-03 04:05:06
    ASSERT_EQ(utimensat(AT_FDCWD, input.c_str(), times, 0), 0);

    packer::ArchiveWriterOptions options;
    options.compress = layout.compress;
    options.chunkSize = layout.chunkSize;
    options.volumeSize = layout.volumeSize;
    options.continueKind = layout.continueKind;
    options.volumeEndKind = layout.volumeEndKind;
    options.archiveEndKind = layout.archiveEndKind;
    const std::string archive = dir.Path("INSTALL.BIN");
    const auto result = packer::WriteArchive(input, archive, options);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.checkValue, JamCrc(data));
    EXPECT_EQ(result.fileSize, data.size());
    EXPECT_EQ(ReadAll(input), data);

    // Header fields, from the bytes.
    const Bytes first = ReadAll(archive);
    ASSERT_GE(first.size(), 47u + 10);
    EXPECT_EQ(std::memcmp(first.data(), "ARCV\x00\x01", 6), 0);
    // Flags are 0x40 when compressing and 0 otherwise.
    EXPECT_EQ(Get32(first, 8), layout.compress ? 0x40u : 0u);
    EXPECT_EQ(std::string(first.begin() + 13, first.begin() + 23), "REPORT.DOC");
    EXPECT_EQ(first[12], 10);
    EXPECT_EQ(Get32(first, 23), data.size());
    EXPECT_EQ(Get32(first, 31) & 0xFFu, 0x20u);
    // Date word high, time word low, for the stamp set above.
    EXPECT_EQ(Get32(first, 35), 0x2A4320A3u);
    // With a 10-byte name the check value sits at 13 + 10 + 24 = 47.
    EXPECT_EQ(Get32(first, 47), JamCrc(data));

    // Layout: sizes within limits, kinds by position.
    const auto chunks = WalkChunks(result.volumes);
    ASSERT_FALSE(chunks.empty());
    EXPECT_EQ(chunks.size(), result.chunks);
    for (size_t i = 0; i < chunks.size(); ++i) {
        SCOPED_TRACE(i);
        if (layout.chunkSize) {
            EXPECT_LE(chunks[i].size, layout.chunkSize);
        }
        // The last chunk takes archiveEndKind, a chunk whose successor is in another volume takes
        // volumeEndKind, and all others take continueKind. In StoredChunksAndVolumes that is 3 for
        // the last, 2 at each volume break and 9 otherwise.
        const bool last = i + 1 == chunks.size();
        const bool endsVolume = !last && chunks[i + 1].volume != chunks[i].volume;
        EXPECT_EQ(chunks[i].kind, last         ? layout.archiveEndKind
                                  : endsVolume ? layout.volumeEndKind
                                               : layout.continueKind);
    }
    for (size_t v = 0; v < result.volumes.size(); ++v) {
        // Volume index v is numbered v + 1, so the first volume is number 1.
        EXPECT_EQ(result.volumes[v], packer::VolumePath(archive, static_cast<uint32_t>(v + 1)));
        if (layout.volumeSize) {
            // The size check covers the whole file, header included.
            EXPECT_LE(ReadAll(result.volumes[v]).size(), layout.volumeSize);
        }
    }
    if (layout.volumeSize) {
        // 70000 bytes exceed every volume size tested (at most 20000), so a split must happen.
        EXPECT_GT(result.volumes.size(), 1u);
    }

    // Extraction, naming each continuation volume in the callback.
    ExtractRecorder recorder;
    // The first volume is the archive path itself, so the recorder gets only the continuation
    // volumes.
    recorder.volumePaths.assign(result.volumes.begin() + 1, result.volumes.end());
    ASSERT_EQ(recorder.Extract(archive, dir.Path("OUT")), bootstrap::ExtractResult::kOk);
    EXPECT_EQ(ReadAll(dir.Path("OUT")), data);
    // Exactly one volume change is expected per continuation volume.
    EXPECT_EQ(recorder.VolumeChanges().size(), result.volumes.size() - 1);
    struct stat st {};
    ASSERT_EQ(stat(dir.Path("OUT").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtime, 981173106);
}

// Each instance is named by its what field. In CompressedTinyChunksAndVolumes, an 80-byte volume
// holds 57 header bytes plus one 16-byte chunk header, which leaves 7 bytes of data in the first
// volume.
INSTANTIATE_TEST_SUITE_P(
    Layouts, ArchiveWriterTest,
    ::testing::Values(Layout{"StoredOneChunk", false, 0, 0}, Layout{"StoredChunks", false, 7000, 0},
                      Layout{"StoredVolumes", false, 0, 20000},
                      Layout{"StoredChunksAndVolumes", false, 5000, 12000, 9, 2, 3},
                      Layout{"StoredTinyVolumes", false, 0, 100},
                      Layout{"CompressedOneChunk", true, 0, 0},
                      Layout{"CompressedChunks", true, 333, 0},
                      Layout{"CompressedChunksAndVolumes", true, 1000, 4096, 7, 2, 3},
                      Layout{"CompressedTinyChunksAndVolumes", true, 1, 80}),
    [](const ::testing::TestParamInfo<Layout>& param) { return std::string(param.param.what); });

// The 100-byte volume limit is set but must not cause a second volume, and both modes must still
// write one end chunk.
TEST(ArchiveWriter, EmptyInputGivesOneEmptyEndChunk) {
    TempDir dir;
    const std::string input = dir.Write("EMPTY", {});
    for (bool compress : {false, true}) {
        SCOPED_TRACE(compress);
        packer::ArchiveWriterOptions options;
        options.compress = compress;
        options.volumeSize = 100;
        const auto result = packer::WriteArchive(input, dir.Path("E.BIN"), options);
        ASSERT_TRUE(result.ok) << result.error;
        const auto chunks = WalkChunks(result.volumes);
        ASSERT_EQ(chunks.size(), 1u);
        EXPECT_EQ(chunks[0].kind, 0u);
        EXPECT_EQ(chunks[0].size, 0u);
        // The CRC-32 of no bytes is 0, and its complement is all ones.
        EXPECT_EQ(result.checkValue, 0xFFFFFFFFu);
        ExtractRecorder recorder;
        ASSERT_EQ(recorder.Extract(dir.Path("E.BIN"), dir.Path("OUT")),
                  bootstrap::ExtractResult::kOk);
        EXPECT_TRUE(ReadAll(dir.Path("OUT")).empty());
        // Extraction must report the single empty block.
        ASSERT_EQ(recorder.Blocks().size(), 1u);
        EXPECT_EQ(recorder.Blocks()[0].size, 0);
    }
}

// Each refused case must fail with a message, leave the input bytes intact and create no archive
// file.
TEST(ArchiveWriter, RefusedRequestsLeaveNothingBehind) {
    TempDir dir;
    const std::string input = dir.Write("IN", SampleData(100, 22));
    struct Case {
        const char* what;
        std::string input;
        std::string archive;
        packer::ArchiveWriterOptions options;
    };
    packer::ArchiveWriterOptions tinyVolume, badKind, badEnd, badVolumeEnd, longName;
    // A 47-byte header plus the 2-byte name "IN" plus a 16-byte chunk header is 65, which leaves 0
    // bytes for data.
    tinyVolume.volumeSize = 47 + 2 + 16;  // no room for a data byte
    badKind.continueKind = 3;
    badEnd.archiveEndKind = 1;
    badVolumeEnd.volumeEndKind = 0;
    // 256 does not fit the header's one-byte name length (at most 255).
    longName.name = std::string(256, 'N');
    const std::vector<Case> cases = {
        {"missing input", dir.Path("NOPE"), dir.Path("A"), {}},
        {"input is the archive", input, input, {}},
        {"volume too small", input, dir.Path("A"), tinyVolume},
        {"continue kind", input, dir.Path("A"), badKind},
        {"archive end kind", input, dir.Path("A"), badEnd},
        {"volume end kind", input, dir.Path("A"), badVolumeEnd},
        {"name too long", input, dir.Path("A"), longName},
        {"archive directory missing", input, dir.Path("NO/A"), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto result = packer::WriteArchive(c.input, c.archive, c.options);
        EXPECT_FALSE(result.ok);
        EXPECT_FALSE(result.error.empty());
        EXPECT_EQ(ReadAll(input), SampleData(100, 22));
        // When the archive path is the input, Exists would find the input itself, so only its
        // bytes are compared.
        if (c.archive != input) {
            EXPECT_FALSE(Exists(c.archive));
        }
    }
    // A continuation volume that would land on the input.
    packer::ArchiveWriterOptions split;
    // 80-byte volumes can't hold 100 bytes, so a continuation volume must be written. The writer
    // has to refuse before writing even the first volume.
    split.volumeSize = 80;
    const std::string victim = dir.Write("V.2", SampleData(100, 23));
    const auto result = packer::WriteArchive(victim, dir.Path("V"), split);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(ReadAll(victim), SampleData(100, 23));
    EXPECT_FALSE(Exists(dir.Path("V")));
}

}  // namespace
}  // namespace archive_test
