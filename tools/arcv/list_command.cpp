/*
 * Prints an archive's header and then walks its chunks across volumes without decompressing
 * anything. RunList opens the first volume and checks the header's magic. It then reads each chunk
 * header, prints it, and skips its data with SkipData. Volume-end chunks lead into the next
 * numbered volume, and an archive-end chunk ends the walk. Any fault stops the walk, but the
 * totals gathered so far are still printed and the exit code reports the fault.
 */
#include <cstdio>
#include <memory>
#include <string>

#include "bootstrap/archive.h"
#include "bootstrap/printable_text.h"
#include "commands.h"
#include "format/archive_format.h"
#include "packer/archive_writer.h"
#include "platform/packed_date.h"

namespace arcv {

namespace {

// Archive end is tested before volume end; any kind that is neither, and is not the rejected kind,
// is shown as continuing.
const char* KindText(uint32_t kind) {
    if (format::IsArchiveEndKind(kind)) return "ends the archive";
    if (format::IsVolumeEndKind(kind)) return "ends the volume";
    if (kind == format::kChunkRejectedKind) return "rejected";
    return "continues";
}

void PrintHeader(const std::string& path, const format::ArchiveHeader& h) {
    // The upper 16 bits hold the packed date and the lower 16 bits the packed time, each split
    // into fields by the platform helpers.
    const auto date = static_cast<uint16_t>(h.dateTime >> 16);
    const auto time = static_cast<uint16_t>(h.dateTime & 0xFFFFu);
    std::printf("archive     %s\n", path.c_str());
    std::printf("name        %s\n", bootstrap::PrintableText(h.name).c_str());
    std::printf("version     0x%04X\n", h.version);
    std::printf("flags       0x%08X (%s)\n", h.flags,
                (h.flags & format::kArchiveCompressed) ? "compressed" : "stored");
    std::printf("file size   %u bytes\n", h.fileSize);
    // Only the low byte of the attributes is shown.
    std::printf("attributes  0x%02X\n", h.attributes & 0xFFu);
    std::printf("date        %04u-%02u-%02u %02u:%02u:%02u\n", platform::PackedYear(date),
                platform::PackedMonth(date), platform::PackedDay(date), platform::PackedHour(time),
                platform::PackedMinute(time), platform::PackedSecond(time));
    std::printf("check value 0x%08X\n", h.checkValue);
}

// Reads past a chunk's data; false when the volume ends first.
bool SkipData(bootstrap::DosHandle handle, uint32_t size) {
    std::unique_ptr<uint8_t[]> buffer(new uint8_t[bootstrap::kStoredCopyBufferSize]);
    while (size > 0) {
        // Reads at most one buffer's worth per call; the last piece is the remainder.
        const uint16_t want = size < bootstrap::kStoredCopyBufferSize
                                  ? static_cast<uint16_t>(size)
                                  : bootstrap::kStoredCopyBufferSize;
        const bootstrap::DosResult<uint16_t> got = bootstrap::DosRead(handle, buffer.get(), want);
        // A read of zero bytes means the volume ended before the data did.
        if (!got.Ok() || got.value == 0) return false;
        size -= got.value;
    }
    return true;
}

tools::ExitCode Problem(const std::string& message) {
    std::fprintf(stderr, "arcv list: %s\n", message.c_str());
    return tools::ExitCode::kFailure;
}

tools::ExitCode RunList(const std::string& archive) {
    const bootstrap::DosResult<bootstrap::DosHandle> opened =
        bootstrap::DosOpen(archive.c_str(), 0);
    if (!opened.Ok()) {
        return Problem(
            "cannot open " + archive + ": " +
            bootstrap::ExtractResultText(bootstrap::ExtractResult::FromCause(opened.cause)));
    }
    bootstrap::DosHandle handle = opened.value;
    format::ArchiveHeader header;
    bool complete = false;
    bootstrap::ReadArchiveHeader(handle, header, &complete);
    // A short header, or one without the magic, is rejected before anything is printed.
    if (!complete || !format::HasArchiveMagic(header)) {
        bootstrap::DosClose(handle);
        return Problem(archive + " is not an archive (no complete ARCV header)");
    }
    PrintHeader(archive, header);
    std::printf("\n%-7s %-6s %-10s %-10s %s\n", "volume", "chunk", "kind", "data size", "");
    uint32_t volume = 1;
    uint64_t chunks = 0, data = 0;
    tools::ExitCode code = tools::ExitCode::kSuccess;
    for (;;) {
        format::ChunkHeader chunk;
        bootstrap::ReadChunkHeader(handle, chunk, &complete);
        if (!complete) {
            code = Problem("volume " + std::to_string(volume) +
                           " ends where a chunk header should be");
            break;
        }
        // A chunk of another format version is treated as bad, just like one without the magic.
        if (!format::HasChunkMagic(chunk) || chunk.version != format::kArchiveVersion) {
            code = Problem("bad chunk header in volume " + std::to_string(volume));
            break;
        }
        // Counted before the kind check, so a rejected chunk still appears in the listing and in
        // the totals.
        ++chunks;
        data += chunk.dataSize;
        std::printf("%-7u %-6llu 0x%08X %-10u %s\n", volume,
                    static_cast<unsigned long long>(chunks), chunk.kind, chunk.dataSize,
                    KindText(chunk.kind));
        if (chunk.kind == format::kChunkRejectedKind) {
            code = Problem("chunk kind 0xFFFFFFFF is rejected by readers");
            break;
        }
        if (!SkipData(handle, chunk.dataSize)) {
            code = Problem("volume " + std::to_string(volume) + " ends inside a chunk's data");
            break;
        }
        // The end chunk's data has already been skipped, so a truncated final chunk is reported
        // rather than accepted.
        if (format::IsArchiveEndKind(chunk.kind)) break;
        if (format::IsVolumeEndKind(chunk.kind)) {
            bootstrap::DosClose(handle);
            // volume is incremented before naming, so the volume after 1 is VolumePath(archive,
            // 2).
            const std::string next = packer::VolumePath(archive, ++volume);
            const bootstrap::DosResult<bootstrap::DosHandle> nextOpened =
                bootstrap::DosOpen(next.c_str(), 0);
            handle = nextOpened.value;
            if (!nextOpened.Ok()) {
                code = Problem("cannot open volume " + next + ": " +
                               bootstrap::ExtractResultText(
                                   bootstrap::ExtractResult::FromCause(nextOpened.cause)));
                break;
            }
        }
    }
    if (handle != bootstrap::kNoHandle) bootstrap::DosClose(handle);
    // Printed on failures as well; volume is then the volume where the walk stopped.
    std::printf("\n%llu chunk%s in %u volume%s, %llu data bytes\n",
                static_cast<unsigned long long>(chunks), chunks == 1 ? "" : "s", volume,
                volume == 1 ? "" : "s", static_cast<unsigned long long>(data));
    return code;
}

}  // namespace

void AddListCommand(CLI::App& app, tools::ExitCode& exitCode) {
    auto archive = std::make_shared<std::string>();
    CLI::App* cmd = app.add_subcommand("list", "Show an archive's header and chunks");
    cmd->add_option("ARCHIVE", *archive, "The archive (its first volume)")->required();
    cmd->callback([archive, &exitCode] { exitCode = RunList(*archive); });
}

}  // namespace arcv
