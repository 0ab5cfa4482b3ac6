/*
 * Packs one input file into an archive. The Writer checks the options, reads the input's size,
 * attributes and date, creates the archive and writes its header with a zero check value. It then
 * streams the input through a CRC-32 and, when compressing, an LzhufEncoder into a ChunkSink that
 * lays out chunks and volumes. After the sink finishes, the header is rewritten at offset 0 with
 * the CRC. Any failure stores its message in result_ through Fail, and the destructor then deletes
 * every volume created.
 */
#include "packer/archive_writer.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>

#include "chunk_sink.h"
#include "format/archive_format.h"
#include "format/crc32.h"
#include "packer/same_file.h"
#include "platform/attributes.h"
#include "platform/native_file.h"

namespace packer {

namespace {

// Each read asks for 64 KiB; the last read may return fewer bytes, and a read of zero bytes ends
// the input.
constexpr uint32_t kReadBlock = 1u << 16;
// The file size field holds 32 bits.
constexpr uint64_t kLargestInput = 0xFFFFFFFFu;
// Readers that follow the format count a compressed chunk's data in signed
// 32 bits, so larger compressed data goes into further chunks.
constexpr uint32_t kLargestCompressedChunk = 0x7FFFFFFFu;

struct InputFacts {
    uint32_t size = 0;
    uint32_t attributes = 0;
    uint32_t dateTime = 0;
};

// The header; the check value is filled in after the data.
std::vector<uint8_t> HeaderBytes(const std::string& name, uint32_t flags, const InputFacts& input,
                                 uint32_t checkValue) {
    format::ArchiveHeader header{};
    std::copy(format::kArchiveMagic.begin(), format::kArchiveMagic.end(), header.magic);
    header.version = format::kArchiveVersion;
    header.flags = flags;
    // Copies at most kMaxNameLength bytes with no terminator; the rest of the zero-initialised
    // field stays zero, and CheckOptions has already rejected longer names.
    name.copy(header.name, format::kMaxNameLength);
    header.fileSize = input.size;
    header.attributes = input.attributes;
    header.dateTime = input.dateTime;
    header.checkValue = checkValue;
    return format::ArchiveHeaderBytes(header);
}

// Returns a message for the first option that breaks a rule, or nothing when all hold; it runs
// before any file is opened.
std::optional<std::string> CheckOptions(const ArchiveWriterOptions& o, size_t nameLength) {
    if (nameLength > format::kMaxNameLength) return "the recorded name is longer than 255 bytes";
    const uint32_t k = o.continueKind;
    if (k <= 3 || k == format::kChunkRejectedKind) {
        return "a continuing chunk's kind must not be 0 to 3 or 0xFFFFFFFF";
    }
    if (!format::IsVolumeEndKind(o.volumeEndKind)) return "a volume-ending kind must be 1 or 2";
    if (!format::IsArchiveEndKind(o.archiveEndKind)) {
        return "an archive-ending kind must be 0 or 3";
    }
    // The first volume must hold the archive header with its name, one chunk header and at least
    // one data byte, so the sink's first chunk always fits; continuation volumes start empty and
    // need less.
    const uint64_t firstNeeds =
        format::kArchiveFixedHeaderSize + nameLength + format::kChunkHeaderSize + 1;
    if (o.volumeSize != 0 && o.volumeSize < firstNeeds) {
        return "the volume size must be at least " + std::to_string(firstNeeds) +
               " bytes (the header, one chunk header and one byte)";
    }
    return std::nullopt;
}

std::string DosText(const std::string& what, platform::DosError error) {
    return what + " (DOS error " + std::to_string(platform::DosErrorNumber(error)) + ")";
}

class Writer {
  public:
    Writer(const std::string& inputPath, const std::string& archivePath,
           const ArchiveWriterOptions& options)
        : inputPath_(inputPath), archivePath_(archivePath), options_(options) {}

    // Collects the files that exist: the archive path once it was created, or the sink's whole
    // volume list, which starts with that path. The sink is destroyed and the archive handle
    // closed before anything is deleted.
    ~Writer() {
        if (input_.IsOpen()) platform::NativeClose(input_);
        std::vector<std::string> created;
        if (archive_.IsOpen() || sink_) created.push_back(archivePath_);
        if (sink_) created = sink_->volumes();
        sink_.reset();
        if (archive_.IsOpen()) platform::NativeClose(archive_);
        if (!result_.ok) {
            // Nothing half-made is left behind.
            for (const std::string& v : created) platform::NativeDelete(v.c_str());
        }
    }

    ArchiveWriteResult Run() {
        if (Write()) result_.ok = true;
        return result_;
    }

  private:
    bool Fail(std::string message) {
        result_.error = std::move(message);
        return false;
    }

    bool OpenInput(InputFacts& facts) {
        platform::DosError error = platform::NativeOpen(inputPath_.c_str(), 0, input_);
        if (error != platform::DosError::kNone)
            return Fail(DosText("cannot open " + inputPath_, error));
        uint64_t size = 0;
        platform::PackedDateTime modified;
        error = platform::NativeFileSize(input_, size);
        if (error == platform::DosError::kNone)
            error = platform::NativeGetFileTime(input_, modified);
        if (error != platform::DosError::kNone)
            return Fail(DosText("cannot examine " + inputPath_, error));
        if (size > kLargestInput) {
            return Fail(inputPath_ + " holds " + std::to_string(size) +
                        " bytes; an archive records at most " + std::to_string(kLargestInput) +
                        " bytes (4 GiB - 1)");
        }
        // Falls back to 0x20 when the host attributes can't be read, so that failure never stops
        // the archive.
        uint8_t attributes = 0x20;
        if (platform::GetHostAttributes(inputPath_, attributes) != platform::DosError::kNone)
            attributes = 0x20;
        facts.size = static_cast<uint32_t>(size);
        facts.attributes = attributes;
        // The date goes in the high 16 bits and the time in the low 16 bits: date 0x5A21 with time
        // 0x6000 gives 0x5A216000.
        facts.dateTime = static_cast<uint32_t>(modified.date) << 16 | modified.time;
        return true;
    }

    bool Write() {
        const std::string name = options_.name.empty()
                                     ? std::filesystem::path(inputPath_).filename().string()
                                     : options_.name;
        if (auto problem = CheckOptions(options_, name.size())) return Fail(*problem);
        InputFacts facts;
        if (!OpenInput(facts)) return false;
        // Checked before the archive is created, since creating it over the input would destroy
        // the data still to be read.
        if (IsSameFile(inputPath_, archivePath_))
            return Fail("the archive would overwrite its input");
        const uint32_t flags = options_.compress ? format::kArchiveCompressed : 0;

        platform::DosError error = platform::NativeCreate(archivePath_.c_str(), 0, archive_);
        if (error != platform::DosError::kNone)
            return Fail(DosText("cannot create " + archivePath_, error));
        // The CRC is known only after all the data, so the header is written with a zero check
        // value now and rewritten in place at offset 0 later.
        const std::vector<uint8_t> header = HeaderBytes(name, flags, facts, 0);
        uint32_t count = static_cast<uint32_t>(header.size());
        error = platform::NativeWrite(archive_, header.data(), count);
        // NativeWrite reports in count how many bytes it wrote; a short write with no error is
        // reported as a full disk.
        if (error != platform::DosError::kNone || count != header.size()) {
            return Fail(DosText(
                "cannot write " + archivePath_,
                error != platform::DosError::kNone ? error : platform::DosError::kDiskFull));
        }

        ChunkLayout layout{
            options_.chunkSize,      options_.volumeSize,
            options_.continueKind,   options_.volumeEndKind,
            options_.archiveEndKind, options_.compress ? kLargestCompressedChunk : 0xFFFFFFFFu};
        // The sink uses the archive handle as its first volume without closing it, so the header
        // rewrite below can still reach offset 0; it starts counting after the header's bytes.
        sink_ =
            std::make_unique<ChunkSink>(layout, archivePath_, archive_, header.size(), inputPath_);
        uint32_t crc = format::kCrc32Start;
        if (!Pump(facts.size, crc)) return false;
        if (!sink_->Finish()) return Fail(sink_->error());

        // The data is known now: fill in the check value.
        const std::vector<uint8_t> final = HeaderBytes(name, flags, facts, crc);
        error =
            platform::NativeWriteAt(archive_, 0, final.data(), static_cast<uint32_t>(final.size()));
        if (error == platform::DosError::kNone) error = platform::NativeClose(archive_);
        // Cleared even when closing fails, so the destructor never closes the handle a second
        // time.
        archive_ = {};
        if (error != platform::DosError::kNone)
            return Fail(DosText("cannot write " + archivePath_, error));

        result_.volumes = sink_->volumes();
        result_.fileSize = facts.size;
        result_.checkValue = crc;
        result_.chunks = sink_->chunks();
        result_.archiveBytes = sink_->totalBytes();
        return true;
    }

    // Reads the input, folds it into the CRC and hands it on, stored or compressed.
    bool Pump(uint32_t expectedSize, uint32_t& crc) {
        std::unique_ptr<uint8_t[]> buffer(new uint8_t[kReadBlock]);
        std::optional<LzhufEncoder> encoder;
        if (options_.compress) encoder.emplace(options_.encoder);
        std::vector<uint8_t> packed;
        uint64_t done = 0;
        for (;;) {
            uint32_t count = kReadBlock;
            const platform::DosError error = platform::NativeRead(input_, buffer.get(), count);
            if (error != platform::DosError::kNone)
                return Fail(DosText("cannot read " + inputPath_, error));
            if (count == 0) break;
            done += count;
            // Checked before the block reaches the CRC or the sink, so the data never exceeds the
            // size already written in the header.
            if (done > expectedSize) return Fail(inputPath_ + " grew while it was packed");
            format::UpdateCrc32(crc, buffer.get(), count);
            std::span<const uint8_t> block(buffer.get(), count);
            if (encoder) {
                packed.clear();
                encoder->Write(block, packed);
                // The encoder may hold a whole block back; packed is then empty and Emit adds
                // nothing.
                block = packed;
            }
            if (!Emit(block)) return false;
            if (options_.progress) options_.progress(done, expectedSize);
        }
        // A read of zero bytes before the recorded size means the input shrank, and the header
        // would claim more bytes than were packed.
        if (done != expectedSize) return Fail(inputPath_ + " shrank while it was packed");
        if (encoder) {
            packed.clear();
            // The encoder buffers input, so its last compressed bytes come only from Finish and
            // must still be emitted.
            encoder->Finish(packed);
            if (!Emit(packed)) return false;
        }
        return true;
    }

    bool Emit(std::span<const uint8_t> block) { return sink_->Add(block) || Fail(sink_->error()); }

    // References to WriteArchive's parameters, which outlive the temporary Writer built there.
    const std::string& inputPath_;
    const std::string& archivePath_;
    const ArchiveWriterOptions& options_;
    platform::FileHandle input_;
    platform::FileHandle archive_;
    std::unique_ptr<ChunkSink> sink_;
    ArchiveWriteResult result_;
};

}  // namespace

std::string VolumePath(const std::string& archivePath, uint32_t number) {
    // Numbers 0 and 1 give the archive path itself; number 3 for data.arc gives data.arc.3.
    return number <= 1 ? archivePath : archivePath + "." + std::to_string(number);
}

ArchiveWriteResult WriteArchive(const std::string& inputPath, const std::string& archivePath,
                                const ArchiveWriterOptions& options) {
    return Writer(inputPath, archivePath, options).Run();
}

}  // namespace packer
