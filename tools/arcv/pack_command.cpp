/*
 * Packs one input file into an archive with packer::WriteArchive and prints a summary.
 * AddPackCommand fills PackArgs from the command line, including size options that take unit
 * suffixes and end-kind options limited to fixed values. RunPack attaches a progress callback to
 * the writer options only for the duration of the write, then reports either the writer's error or
 * the sizes, chunk and volume counts, and check value.
 */
#include <cstdio>
#include <string>

#include "commands.h"
#include "packer/archive_writer.h"
#include "tools/progress.h"
#include "tools/progress_options.h"

namespace arcv {

namespace {

struct PackArgs {
    std::string input;
    std::string archive;
    packer::ArchiveWriterOptions options;
    bool progress = false;
    bool quiet = false;
};

tools::ExitCode RunPack(PackArgs& args) {
    tools::Progress progress("packing " + args.input,
                             tools::ChooseProgressStyle(args.quiet, args.progress));
    // The lambda holds a reference to the local display, so it is cleared right after WriteArchive
    // returns.
    args.options.progress = [&progress](uint64_t done, uint64_t total) {
        progress.SetTotals(std::nullopt, total);
        progress.SetBytes(done);
        progress.Update();
    };
    const packer::ArchiveWriteResult result =
        packer::WriteArchive(args.input, args.archive, args.options);
    args.options.progress = nullptr;
    progress.Finish();
    if (!result.ok) {
        std::fprintf(stderr, "arcv pack: %s\n", result.error.c_str());
        return tools::ExitCode::kFailure;
    }
    // archiveBytes as a share of fileSize: 1000 bytes packed into 400 give 40.0%, and an empty
    // input shows 100.0%.
    const double percent = result.fileSize == 0 ? 100.0
                                                : 100.0 * static_cast<double>(result.archiveBytes) /
                                                      static_cast<double>(result.fileSize);
    std::printf(
        "%s: %u bytes %s into %llu bytes (%.1f%%), %llu chunk%s, %zu volume%s, check value "
        "0x%08X\n",
        args.archive.c_str(), result.fileSize, args.options.compress ? "compressed" : "stored",
        static_cast<unsigned long long>(result.archiveBytes), percent,
        static_cast<unsigned long long>(result.chunks), result.chunks == 1 ? "" : "s",
        result.volumes.size(), result.volumes.size() == 1 ? "" : "s", result.checkValue);
    // Starts at index 1 because the first entry is the archive named on the command line; only
    // continuation volumes are listed, numbered from 2.
    for (size_t i = 1; i < result.volumes.size(); ++i) {
        std::printf("  volume %zu: %s\n", i + 1, result.volumes[i].c_str());
    }
    return tools::ExitCode::kSuccess;
}

}  // namespace

void AddPackCommand(CLI::App& app, tools::ExitCode& exitCode) {
    auto args = std::make_shared<PackArgs>();
    CLI::App* cmd = app.add_subcommand(
        "pack", "Pack INPUT into ARCHIVE; continuation volumes are ARCHIVE.2, ARCHIVE.3, ...");
    cmd->add_option("INPUT", args->input, "The file to pack")->required()->check(CLI::ExistingFile);
    cmd->add_option("ARCHIVE", args->archive, "The archive to write (its first volume)")
        ->required();
    cmd->add_flag("-c,--compress", args->options.compress, "Compress the data with LZHUF");
    // AsSizeValue(false) takes unit suffixes with k meaning 1024, so "64k" gives 65536.
    cmd->add_option("--chunk-size", args->options.chunkSize,
                    "Data bytes per chunk (compressed bytes when compressing); 0: no limit")
        ->transform(CLI::AsSizeValue(false));
    cmd->add_option("--volume-size", args->options.volumeSize,
                    "Largest size of one volume file, headers included; 0: one volume")
        ->transform(CLI::AsSizeValue(false));
    cmd->add_option("--name", args->options.name,
                    "Name recorded in the header (default: INPUT's file name)");
    cmd->add_option("--continue-kind", args->options.continueKind,
                    "Kind of a chunk followed by another in the same volume")
        ->capture_default_str();
    cmd->add_option("--volume-end-kind", args->options.volumeEndKind,
                    "Kind of a chunk that ends a volume (1 or 2)")
        ->capture_default_str()
        ->check(CLI::IsMember({1u, 2u}));
    cmd->add_option("--archive-end-kind", args->options.archiveEndKind,
                    "Kind of the chunk that ends the archive (0 or 3)")
        ->capture_default_str()
        ->check(CLI::IsMember({0u, 3u}));
    tools::AddProgressOptions(*cmd, args->progress, &args->quiet);
    cmd->callback([args, &exitCode] { exitCode = RunPack(*args); });
}

}  // namespace arcv
