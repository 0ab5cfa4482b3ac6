// ExtractArchive over hand-made stored archives: the result codes, what the
// callback sees, volume changes, and what the output file holds afterwards.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <ctime>

#include "archive_bytes.h"
#include "bootstrap/archive.h"
#include "extract_recorder.h"
#include "packer/lzhuf_encoder.h"
#include "support/host_files.h"
#include "temp_dir.h"

namespace archive_test {
namespace {

// A packed date-time word as the header records it. kStampUtc is the same moment in seconds since
// 1970, and the two match only while the fixture's time zone is UTC.
constexpr uint32_t kStamp = 0x2A4320A3;  // 2001-02-03 04:05:06
constexpr time_t kStampUtc = 981173106;

// Each test gets a fresh directory and a shared recorder. Tests that extract more than once make
// their own ExtractRecorder, so that earlier calls do not mix into the counts.
class ExtractArchiveTest : public ::testing::Test {
  protected:
    // The stamps below are written in UTC.
    kwtest::ScopedTimeZone utc{"UTC"};

    // A stored archive of data in the given chunks (sizes add up to data's size).
    Bytes StoredArchive(const Bytes& data, std::vector<std::pair<uint32_t, size_t>> chunks,
                        HeaderFields header = {}) {
        // These three fields are always overwritten, so a passed header can vary only the others,
        // such as attributes, magic, version and flags. Tests that need a wrong size or check
        // value build the header by hand.
        header.fileSize = static_cast<uint32_t>(data.size());
        header.checkValue = JamCrc(data);
        header.dateTime = kStamp;
        Bytes out = HeaderBytes(header);
        size_t at = 0;
        // Chunks take consecutive slices of data in order, and the sizes must not add up past
        // data.size(). Example: {{5,300},{0x1234,0},{0,700}} gives bytes 0-299, then an empty
        // chunk, then bytes 300-999.
        for (auto [kind, size] : chunks) {
            Bytes part(data.begin() + static_cast<long>(at),
                       data.begin() + static_cast<long>(at + size));
            at += size;
            out = Concat({out, ChunkBytes({.kind = kind, .data = part})});
        }
        return out;
    }

    static time_t MTime(const std::string& path) {
        // A failed stat is reported through EXPECT and the zeroed struct is still returned, so the
        // caller's comparison fails as well.
        struct stat st {};
        EXPECT_EQ(stat(path.c_str(), &st), 0);
        return st.st_mtime;
    }
    static bool OwnerWritable(const std::string& path) {
        struct stat st {};
        EXPECT_EQ(stat(path.c_str(), &st), 0);
        // The read-only attribute in 0x21 is expected to show up as a cleared owner write bit.
        return (st.st_mode & S_IWUSR) != 0;
    }

    TempDir dir;
    ExtractRecorder recorder;
};

// Kinds 0 and 3 must both end the archive. The 40000 bytes are handed over in 16384-byte blocks of
// 16384, 16384 and 7232, each carrying the user data given to Extract.
TEST_F(ExtractArchiveTest, SingleStoredChunkOfEitherEndKindRestoresBytesDateAndAttributes) {
    const Bytes data = SampleData(40000, 1);  // more than one 16384-byte block
    for (uint32_t kind : {0u, 3u}) {
        SCOPED_TRACE(kind);
        HeaderFields header;
        header.attributes = 0x21;  // archive + read-only
        const std::string archive = dir.Write("A" + std::to_string(kind),
                                              StoredArchive(data, {{kind, data.size()}}, header));
        const std::string out = dir.Path("OUT" + std::to_string(kind));
        ExtractRecorder rec;
        ASSERT_EQ(rec.Extract(archive, out, 0xCAFEF00D), bootstrap::ExtractResult::kOk);
        EXPECT_EQ(ReadAll(out), data);
        EXPECT_EQ(MTime(out), kStampUtc);
        EXPECT_FALSE(OwnerWritable(out));
        const auto blocks = rec.Blocks();
        ASSERT_EQ(blocks.size(), 3u);
        EXPECT_EQ(blocks[0].size, 16384);
        EXPECT_EQ(blocks[2].size, 40000 - 2 * 16384);
        for (const auto& b : blocks) EXPECT_EQ(b.userData, 0xCAFEF00Du);
    }
}

// Kinds 5 and 0x1234 both continue in the same file, and the empty chunk between them contributes
// nothing.
TEST_F(ExtractArchiveTest, ChunksFollowingInOneFileAreJoined) {
    const Bytes data = SampleData(1000, 2);
    const std::string archive =
        dir.Write("A", StoredArchive(data, {{5, 300}, {0x1234, 0}, {0, 700}}));
    ASSERT_EQ(recorder.Extract(archive, dir.Path("OUT")), bootstrap::ExtractResult::kOk);
    EXPECT_EQ(ReadAll(dir.Path("OUT")), data);
}

// Kinds 1 and 2 end a volume and kind 3 ends the archive, so the 900 bytes arrive from three files
// through two volume changes.
TEST_F(ExtractArchiveTest, VolumeChangeHandsOverTheFirstPathEveryTime) {
    const Bytes data = SampleData(900, 3);
    HeaderFields header;
    header.fileSize = 900;
    header.checkValue = JamCrc(data);
    auto slice = [&](size_t from, size_t n) {
        return Bytes(data.begin() + static_cast<long>(from),
                     data.begin() + static_cast<long>(from + n));
    };
    const std::string first = dir.Write(
        "INSTALL.BIN", Concat({HeaderBytes(header), ChunkBytes({.kind = 5, .data = slice(0, 100)}),
                               ChunkBytes({.kind = 1, .data = slice(100, 200)})}));
    const std::string second =
        dir.Write("INSTALL.BIN.2", ChunkBytes({.kind = 2, .data = slice(300, 300)}));
    const std::string third =
        dir.Write("INSTALL.BIN.3", ChunkBytes({.kind = 3, .data = slice(600, 300)}));
    // The recorder answers each volume change with the next path from this list.
    recorder.volumePaths = {second, third};
    ASSERT_EQ(recorder.Extract(first, dir.Path("OUT"), 42), bootstrap::ExtractResult::kOk);
    EXPECT_EQ(ReadAll(dir.Path("OUT")), data);
    const auto changes = recorder.VolumeChanges();
    ASSERT_EQ(changes.size(), 2u);
    for (uint16_t i = 0; i < 2; ++i) {
        // Volume changes are numbered from 1 for the second file. Each reports size 256 and the
        // first archive's path, not the path last opened.
        EXPECT_EQ(changes[i].volume, i + 1);
        EXPECT_EQ(changes[i].size, 256);
        EXPECT_EQ(changes[i].path, first);  // not the previous volume's path
        EXPECT_EQ(changes[i].userData, 42u);
    }
}

// The result says which volume it ended in and what was wrong there, so a
// message can name that volume's file and call a short one truncated.
TEST_F(ExtractArchiveTest, AFaultInALaterVolumeIsFoundInThatVolume) {
    using Detail = bootstrap::ExtractResult::Detail;
    const Bytes data = SampleData(300, 7);
    HeaderFields header;
    header.fileSize = 300;
    header.checkValue = JamCrc(data);
    const Bytes head = HeaderBytes(header);
    const Bytes firstChunk =
        ChunkBytes({.kind = 1, .data = Bytes(data.begin(), data.begin() + 100)});
    const Bytes lastChunk = ChunkBytes({.kind = 0, .data = Bytes(data.begin() + 100, data.end())});
    // cut takes its vector by value, so each case truncates a copy and lastChunk stays whole.
    auto cut = [](Bytes bytes, size_t size) {
        bytes.resize(size);
        return bytes;
    };
    Bytes badMagic = lastChunk;
    // Overwriting byte 0 damages the chunk header without shortening it, which gives detail kNone
    // rather than kEndsEarly.
    badMagic[0] = 'X';
    const struct {
        const char* what;
        Bytes first, second;
        bootstrap::ExtractResult result;
        Detail detail;
        uint16_t volume;
    } cases[] = {
        {"second cut in its data", Concat({head, firstChunk}), cut(lastChunk, 100),
         bootstrap::ExtractResult::kChunkFailed, Detail::kEndsEarly, 1},
        {"second cut in its chunk header", Concat({head, firstChunk}), cut(lastChunk, 10),
         bootstrap::ExtractResult::kBadChunkHeader, Detail::kEndsEarly, 1},
        {"second's chunk header damaged", Concat({head, firstChunk}), badMagic,
         bootstrap::ExtractResult::kBadChunkHeader, Detail::kNone, 1},
        {"first cut in its data", Concat({head, cut(firstChunk, 50)}), lastChunk,
         bootstrap::ExtractResult::kChunkFailed, Detail::kEndsEarly, 0},
    };
    // The volume number is 0-based: 1 means the fault lay in INSTALL.BIN.2 and 0 in the first
    // file. A cut inside data gives kChunkFailed; a cut in a header, or a damaged one, gives
    // kBadChunkHeader.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string first = dir.Write("INSTALL.BIN", c.first);
        recorder.volumePaths = {dir.Write("INSTALL.BIN.2", c.second)};
        const bootstrap::ExtractResult result = recorder.Extract(first, dir.Path("OUT"));
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(result.detail, c.detail);
        EXPECT_EQ(result.volume, c.volume);
    }
}

// With no volumePaths the recorder leaves the handed-over path, so the first file is reopened from
// byte 0 and its archive header is read as a chunk header. The ten bytes of the kind 1 chunk were
// written before the change, so OUT keeps them.
TEST_F(ExtractArchiveTest, UnchangedVolumePathReopensTheSameFileAtItsStart) {
    // The first volume starts with "ARCV", so reading a chunk header there fails.
    const Bytes data = SampleData(10, 4);
    const std::string archive = dir.Write("A", StoredArchive(data, {{1, 10}}));
    EXPECT_EQ(recorder.Extract(archive, dir.Path("OUT")),
              bootstrap::ExtractResult::kBadChunkHeader);
    EXPECT_EQ(recorder.VolumeChanges().size(), 1u);
    EXPECT_EQ(ReadAll(dir.Path("OUT")), data);
}

// Kind 2 asks for the next volume. The open failure of MISSING.2 comes back as that DOS error's
// result, not as a chunk result.
TEST_F(ExtractArchiveTest, ContinuationVolumeThatCannotBeOpenedGivesItsDosError) {
    const std::string archive = dir.Write("A", StoredArchive(SampleData(10, 5), {{2, 10}}));
    recorder.volumePaths = {dir.Path("MISSING.2")};
    EXPECT_EQ(recorder.Extract(archive, dir.Path("OUT")),
              bootstrap::ExtractResultFromDos(platform::DosError::kFileNotFound));
}

TEST_F(ExtractArchiveTest, RefusalsStopWithMinusOneAndKeepEarlierData) {
    const Bytes data = SampleData(30000, 6);
    const std::string archive = dir.Write("A", StoredArchive(data, {{5, 20000}, {0, 10000}}));
    // Blocks: 16384, 3616 (chunk 1), 10000 (chunk 2). Refuse the third.
    recorder.refuseBlock = 2;
    EXPECT_EQ(recorder.Extract(archive, dir.Path("OUT")), bootstrap::ExtractResult::kChunkFailed);
    EXPECT_EQ(ReadAll(dir.Path("OUT")), Bytes(data.begin(), data.begin() + 20000));

    const std::string multi = dir.Write("M", StoredArchive(data, {{1, 30000}}));
    ExtractRecorder refuseVolume;
    // The single kind 1 chunk forces one volume change; refusing it stops with kChunkFailed after
    // that one call.
    refuseVolume.refuseVolumeFrom = 1;
    EXPECT_EQ(refuseVolume.Extract(multi, dir.Path("OUT2")),
              bootstrap::ExtractResult::kChunkFailed);
    EXPECT_EQ(refuseVolume.VolumeChanges().size(), 1u);
}

TEST_F(ExtractArchiveTest, RejectedArchiveHeaderLeavesNoOutput) {
    const Bytes data = SampleData(50, 7);
    struct Case {
        const char* what;
        Bytes archive;
    };
    HeaderFields badMagic, badVersion, badFlags;
    badMagic.magic = "ARCW";
    badVersion.version = 0x0101;
    // An archive header with every flag bit set must be rejected.
    badFlags.flags = 0xFFFFFFFFu;
    const Bytes good = StoredArchive(data, {{0, 50}});
    const std::vector<Case> cases = {
        {"magic", StoredArchive(data, {{0, 50}}, badMagic)},
        {"version", StoredArchive(data, {{0, 50}}, badVersion)},
        {"flags", StoredArchive(data, {{0, 50}}, badFlags)},
        {"empty file", {}},
        {"ends inside the header", Bytes(good.begin(), good.begin() + 40)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string out = dir.Path(std::string("OUT ") + c.what);
        EXPECT_EQ(recorder.Extract(dir.Write(c.what, c.archive), out),
                  bootstrap::ExtractResult::kBadArchiveHeader);
        // A rejected archive header must leave no output file at all.
        EXPECT_FALSE(Exists(out));
    }
}

TEST_F(ExtractArchiveTest, RejectedOrMissingChunkHeaderGivesElevenAndKeepsEarlierChunks) {
    const Bytes first = SampleData(64, 8);
    HeaderFields header;
    // The size of 128 is never reached here; each case fails at the second chunk header.
    header.fileSize = 128;
    const Bytes start = Concat({HeaderBytes(header), ChunkBytes({.kind = 5, .data = first})});
    const Bytes second = ChunkBytes({.kind = 0, .data = SampleData(64, 9)});
    ChunkFields badMagic{.kind = 0, .data = first, .magic = "CHNX"};
    ChunkFields badVersion{.kind = 0, .data = first, .version = 0x0101};
    ChunkFields badKind{.kind = 0xFFFFFFFFu, .data = first};
    struct Case {
        const char* what;
        Bytes tail;
    };
    // The 64 bytes of the kind 5 chunk arrive as one block and stay in OUT, whatever goes wrong
    // with the next header.
    const std::vector<Case> cases = {
        {"magic", ChunkBytes(badMagic)},
        {"version", ChunkBytes(badVersion)},
        {"kind", ChunkBytes(badKind)},
        // The file ends where the next header should be: the previous chunk
        // (kind 5) must not be taken again.
        {"file ends in place of a header", {}},
        {"file ends inside a header", Bytes(second.begin(), second.begin() + 9)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string out = dir.Path(std::string("OUT ") + c.what);
        ExtractRecorder rec;
        EXPECT_EQ(rec.Extract(dir.Write(c.what, Concat({start, c.tail})), out),
                  bootstrap::ExtractResult::kBadChunkHeader);
        EXPECT_EQ(ReadAll(out), first);
        EXPECT_EQ(rec.Blocks().size(), 1u);
    }
}

TEST_F(ExtractArchiveTest, ContinuationVolumeEndingInOrInPlaceOfAHeaderEndsTheExtraction) {
    const Bytes data = SampleData(20, 10);
    const std::string archive = dir.Write("A", StoredArchive(data, {{1, 20}}));
    // A continuation file that is empty, or that ends five bytes into a chunk header, fails as a
    // chunk header, with only the first volume's block delivered.
    for (const Bytes& second : {Bytes{}, Bytes{'C', 'H', 'N', 'K', 0x00}}) {
        const std::string path = dir.Write("A.2", second);
        ExtractRecorder rec;
        rec.volumePaths = {path};
        EXPECT_EQ(rec.Extract(archive, dir.Path("OUT")), bootstrap::ExtractResult::kBadChunkHeader);
        EXPECT_EQ(rec.Blocks().size(), 1u);
    }
}

TEST_F(ExtractArchiveTest, CheckValueIsComparedBeforeTheSize) {
    const Bytes data = SampleData(500, 11);
    struct Case {
        const char* what;
        uint32_t check;
        uint32_t size;
        bootstrap::ExtractResult result;
    };
    // JamCrc is the complement of the usual CRC-32, so recording PlainCrc32 must fail. The second
    // case has both a wrong check and a wrong size and still reports the check value, which shows
    // the check is compared first.
    const std::vector<Case> cases = {
        {"plain CRC-32 recorded", PlainCrc32(data), 500, bootstrap::ExtractResult::kCrcMismatch},
        {"plain CRC-32 and wrong size", PlainCrc32(data), 499,
         bootstrap::ExtractResult::kCrcMismatch},
        {"right check, wrong size", JamCrc(data), 501, bootstrap::ExtractResult::kSizeMismatch},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HeaderFields header;
        header.fileSize = c.size;
        header.checkValue = c.check;
        header.dateTime = kStamp;
        header.attributes = 0x21;
        const std::string out = dir.Path(std::string("OUT ") + c.what);
        const Bytes archive = Concat({HeaderBytes(header), ChunkBytes({.kind = 0, .data = data})});
        EXPECT_EQ(recorder.Extract(dir.Write(c.what, archive), out), c.result);
        // A mismatch leaves the written bytes in place but skips the date and the read-only
        // attribute.
        EXPECT_EQ(ReadAll(out), data);
        EXPECT_NE(MTime(out), kStampUtc);  // no date applied
        EXPECT_TRUE(OwnerWritable(out));   // nor the read-only attribute
    }
}

TEST_F(ExtractArchiveTest, EmptyFileGivesOneEmptyBlock) {
    const std::string archive = dir.Write("A", StoredArchive({}, {{0, 0}}));
    ASSERT_EQ(recorder.Extract(archive, dir.Path("OUT")), bootstrap::ExtractResult::kOk);
    EXPECT_TRUE(ReadAll(dir.Path("OUT")).empty());
    // An empty file still makes exactly one callback, with size 0 in volume 0.
    ASSERT_EQ(recorder.calls.size(), 1u);
    EXPECT_EQ(recorder.calls[0].size, 0);
    EXPECT_EQ(recorder.calls[0].volume, 0);
}

TEST_F(ExtractArchiveTest, MissingArchiveGivesTheOpenErrorAndCreatesNothing) {
    const std::string notADir = dir.Write("FILE", {1});
    struct Case {
        std::string archive;
        bootstrap::ExtractResult result;
    };
    // A path below a regular file maps to path not found, and a directory maps to access denied;
    // none of the cases creates the output.
    for (const Case& c :
         {Case{dir.Path("NOPE.BIN"),
               bootstrap::ExtractResultFromDos(platform::DosError::kFileNotFound)},
          Case{notADir + "/NOPE.BIN",
               bootstrap::ExtractResultFromDos(platform::DosError::kPathNotFound)},
          Case{dir.Path(""), bootstrap::ExtractResultFromDos(platform::DosError::kAccessDenied)}}) {
        SCOPED_TRACE(c.archive);
        EXPECT_EQ(recorder.Extract(c.archive, dir.Path("OUT")), c.result);
        EXPECT_FALSE(Exists(dir.Path("OUT")));
    }
}

TEST_F(ExtractArchiveTest, OutputThatCannotBeCreatedGivesItsDosError) {
    const std::string archive = dir.Write("A", StoredArchive(SampleData(5, 12), {{0, 5}}));
#if defined(_WIN32)
    // Windows tells a missing folder (3, path not found) from a missing file.
    EXPECT_EQ(recorder.Extract(archive, dir.Path("NO/SUCH/DIR/OUT")),
              bootstrap::ExtractResultFromDos(platform::DosError::kPathNotFound));
#else
    // POSIX has one error (ENOENT) for both: file not found.
    EXPECT_EQ(recorder.Extract(archive, dir.Path("NO/SUCH/DIR/OUT")),
              bootstrap::ExtractResultFromDos(platform::DosError::kFileNotFound));
#endif
    // Failure to create the output ends the extraction before any callback.
    EXPECT_TRUE(recorder.calls.empty());
}

TEST_F(ExtractArchiveTest, ArchiveEndingInsideStoredDataGivesMinusOne) {
    const Bytes data = SampleData(20000, 13);
    const Bytes whole = StoredArchive(data, {{0, 20000}});
    const std::string archive = dir.Write("A", Bytes(whole.begin(), whole.end() - 100));
    EXPECT_EQ(recorder.Extract(archive, dir.Path("OUT")), bootstrap::ExtractResult::kChunkFailed);
    // Data up to where the file ends stays in OUT; only the last 100 bytes are missing.
    EXPECT_EQ(ReadAll(dir.Path("OUT")), Bytes(data.begin(), data.end() - 100));
}

// A header date word of 0 records no date: the output reads back as the first
// moment of the range, not as a day in 1979.
TEST_F(ExtractArchiveTest, DateWordZeroGivesTheFirstDayOf1980) {
    const Bytes data = SampleData(10, 14);
    HeaderFields header;
    header.fileSize = static_cast<uint32_t>(data.size());
    header.checkValue = JamCrc(data);
    header.dateTime = 0;
    const Bytes archive = Concat({HeaderBytes(header), ChunkBytes({.kind = 0, .data = data})});
    ASSERT_EQ(recorder.Extract(dir.Write("A", archive), dir.Path("OUT")),
              bootstrap::ExtractResult::kOk);
    EXPECT_EQ(MTime(dir.Path("OUT")), 315532800);  // 1980-01-01 00:00:00 UTC
}

// The callback may change the header record: the compression bit is read for
// every chunk, so a stored first chunk can be followed by compressed ones.
int16_t CompressFromTheSecondChunk(uint8_t*, uint16_t size, bootstrap::ArchiveHeader* header,
                                   uint16_t volume, uint32_t) {
    // Sets the compressed bit on each call in the first volume that carries bytes. The first chunk
    // is still decoded as stored, so the bit changes only how the second chunk is read. Returning
    // 1 lets the extraction go on.
    if (volume == 0 && size > 0) header->flags |= format::kArchiveCompressed;
    return 1;
}

TEST_F(ExtractArchiveTest, CompressionBitIsReadForEveryChunk) {
    const Bytes stored = SampleData(300, 15);
    const Bytes packed = SampleData(5000, 16);
    const Bytes all = Concat({stored, packed});
    HeaderFields header;
    header.fileSize = static_cast<uint32_t>(all.size());
    header.checkValue = JamCrc(all);
    // The header carries no compression flag, and its check value covers the stored and the
    // decoded bytes together.
    const Bytes archive = Concat({HeaderBytes(header), ChunkBytes({.kind = 5, .data = stored}),
                                  ChunkBytes({.kind = 0, .data = packer::CompressLzhuf(packed)})});
    ASSERT_EQ(bootstrap::ExtractArchive(dir.Write("A", archive).c_str(), dir.Path("OUT").c_str(),
                                        CompressFromTheSecondChunk, 0),
              bootstrap::ExtractResult::kOk);
    EXPECT_EQ(ReadAll(dir.Path("OUT")), all);
}

// A result's number, text and printed form: its own status's, never taken
// for a DOS error of the same number; a file operation's are its DOS error's.
TEST(ExtractResultNames, StatusesAndDosErrorsKeepTheirOwnNames) {
    using bootstrap::ExtractResult;
    using bootstrap::ExtractResultFromDos;
    using platform::DosError;
    // Extractor statuses print under their own names. DOS errors print with a DOS prefix, except
    // kDiskFull, which has its own name and text. DOS errors with no text of their own read "DOS
    // error".
    const struct {
        ExtractResult result;
        int16_t number;
        const char* text;
        const char* printed;
    } cases[] = {
        {ExtractResult::kOk, 0, "success", "kOk (0)"},
        {ExtractResult::kChunkFailed, -1, "copying or decoding a chunk failed, or was stopped",
         "kChunkFailed (-1)"},
        {ExtractResult::kCrcMismatch, 8208, "check value does not match", "kCrcMismatch (8208)"},
        {ExtractResult::kBadChunkHeader, 11, "chunk header rejected or missing",
         "kBadChunkHeader (11)"},
        {ExtractResult::kSizeMismatch, 30, "size does not match", "kSizeMismatch (30)"},
        {ExtractResultFromDos(DosError::kBadFormat), 11, "DOS error", "DOS kBadFormat (11)"},
        {ExtractResultFromDos(DosError::kDiskFull), 39, "disk full", "kDiskFull (39)"},
        {ExtractResultFromDos(DosError::kFileNotFound), 2, "file not found",
         "DOS kFileNotFound (2)"},
        {ExtractResultFromDos(DosError::kInvalidDrive), 15, "DOS error", "DOS kInvalidDrive (15)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.result.Number(), c.number) << c.printed;
        EXPECT_STREQ(bootstrap::ExtractResultText(c.result), c.text) << c.printed;
        EXPECT_EQ(testing::PrintToString(c.result), c.printed);
    }
    // Both have number 11, yet a chunk header status and a DOS bad-format error must compare
    // unequal.
    EXPECT_NE(ExtractResult::kBadChunkHeader, ExtractResultFromDos(DosError::kBadFormat));
}

}  // namespace
}  // namespace archive_test
