/*
 * Extracts or tests an archive through the bootstrap reader, drawing progress and naming
 * continuation volumes from one callback. Extract puts a Session in gSession for the length of one
 * ExtractArchive call, and OnExtract reads and updates it. RunExtract writes into OUTPUT.partial
 * and renames it into place only after success; RunTest extracts into a private scratch file that
 * it then deletes. Both pass the result to Report, which chooses the message and the exit code.
 * AddExtractCommands binds each run to a subcommand whose callback stores the code in the caller's
 * slot.
 */
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "bootstrap/archive.h"
#include "commands.h"
#include "packer/archive_writer.h"
#include "packer/same_file.h"
#include "platform/dos_error.h"
#include "platform/native_file.h"
#include "platform/temp_files.h"
#include "tools/progress.h"
#include "tools/progress_options.h"

namespace arcv {

namespace {

// State one extraction shares with its callback: the subcommand name for messages, the progress
// display, the bytes reported so far, and the last volume path named, which starts as the archive
// itself.
struct Session {
    const char* command;
    tools::Progress* progress;
    uint64_t done = 0;
    std::string lastVolume;
};

// ExtractCallback carries only 32 bits of user data, too few for a pointer, so
// the one extraction running in this process finds its session here.
Session* gSession = nullptr;

// Volume 0 marks a progress report of size more bytes; any other volume asks for the path of
// volume number volume + 1, written back into buffer. Returns 1 to go on, and 0 when no path can
// be given.
int16_t OnExtract(uint8_t* buffer, uint16_t size, bootstrap::ArchiveHeader* header, uint16_t volume,
                  uint32_t) {
    Session& s = *gSession;
    if (volume == 0) {
        // done adds up across calls, and header->fileSize is the total, so the display shows bytes
        // out of the file's full size.
        s.done += size;
        s.progress->SetTotals(std::nullopt, header->fileSize);
        s.progress->SetBytes(s.done);
        s.progress->Update();
        return 1;
    }
    // The buffer holds the first volume's path; name the next one after it.
    const std::string first(reinterpret_cast<const char*>(buffer),
                            strnlen(reinterpret_cast<const char*>(buffer), size));
    const std::string next = packer::VolumePath(first, static_cast<uint32_t>(volume) + 1);
    // The name needs one zero byte after it: with size 80, a 79-character path fits and an
    // 80-character one is refused.
    if (next.size() >= size) {
        s.progress->Clear();
        std::fprintf(stderr, "arcv %s: the path of volume %u is too long\n", s.command, volume + 1);
        return 0;
    }
    // Zeroing first leaves the rest of the buffer blank after the new name, rather than the tail
    // of the longer old path.
    std::memset(buffer, 0, size);
    std::memcpy(buffer, next.c_str(), next.size());
    // Kept so that Report can name the volume a DOS error concerns.
    s.lastVolume = next;
    return 1;
}

bootstrap::ExtractResult Extract(const char* command, const std::string& archive,
                                 const std::string& output, std::string& lastVolume,
                                 tools::ProgressStyle style) {
    tools::Progress progress(
        std::string(command == std::string("test") ? "testing " : "extracting ") + archive, style);
    Session session{command, &progress, 0, archive};
    // A global because the callback's 32 bits of user data cannot hold the pointer; it is cleared
    // right after, so it never points at a finished session.
    gSession = &session;
    const bootstrap::ExtractResult result =
        bootstrap::ExtractArchive(archive.c_str(), output.c_str(), &OnExtract, 0);
    gSession = nullptr;
    progress.Finish();
    // This is still the archive itself when no continuation volume was asked for.
    lastVolume = session.lastVolume;
    return result;
}

// output: the file being written, named when the disk filled up.
tools::ExitCode Report(const char* command, bootstrap::ExtractResult result,
                       const std::string& lastVolume, const std::string& output) {
    // Taken before the success test because every other branch prints it.
    const int16_t number = bootstrap::ExtractResultNumber(result);
    if (result == bootstrap::ExtractResult::kOk) return tools::ExitCode::kSuccess;
    if (result == bootstrap::ExtractResult::kDiskFull) {
        std::fprintf(stderr, "arcv %s: result %d: %s (writing %s)\n", command, number,
                     bootstrap::ExtractResultText(result), output.c_str());
        return tools::ExitCode::kFailure;
    }
    // Only a positive number outside the four format faults counts as a DOS error, and only then
    // is the volume named in parentheses.
    const bool dosError = number > 0 && result != bootstrap::ExtractResult::kBadArchiveHeader &&
                          result != bootstrap::ExtractResult::kBadChunkHeader &&
                          result != bootstrap::ExtractResult::kCrcMismatch &&
                          result != bootstrap::ExtractResult::kSizeMismatch;
    // A DOS error concerns the volume being read or opened: name it.
    std::fprintf(stderr, "arcv %s: result %d: %s%s%s%s\n", command, number,
                 bootstrap::ExtractResultText(result), dosError ? " (" : "",
                 dosError ? lastVolume.c_str() : "", dosError ? ")" : "");
    return tools::ExitCode::kFailure;
}

// Whether output names the archive or one of its existing volumes.
bool OverwritesArchive(const std::string& archive, const std::string& output) {
    // Tries volume numbers from 1 upward and stops at the first one with no file, so numbers after
    // a gap are never compared.
    for (uint32_t n = 1;; ++n) {
        const std::string volume = packer::VolumePath(archive, n);
        if (!std::filesystem::exists(volume)) return false;
        if (packer::IsSameFile(volume, output)) return true;
    }
}

struct ExtractArgs {
    std::string archive;
    std::string output;
    bool progress = false;
    bool quiet = false;
    tools::ProgressStyle Style() const { return tools::ChooseProgressStyle(quiet, progress); }
};

tools::ExitCode RunExtract(const ExtractArgs& args) {
    const std::string& archive = args.archive;
    const std::string& output = args.output;
    // kTrouble rather than kFailure: the arguments are refused before anything is created or read.
    if (OverwritesArchive(archive, output)) {
        std::fprintf(stderr, "arcv extract: %s would overwrite the archive\n", output.c_str());
        return tools::ExitCode::kTrouble;
    }
    // Extract beside the output and rename on success, so a failed extraction
    // never destroys a file already at OUTPUT. The partial file is made new:
    // whatever is in the way (a link above all) is left alone, never followed.
    const std::string partial = output + ".partial";
    platform::FileHandle handle;
    // Creating the file new fails with kFileExists instead of reusing or following whatever is
    // already there.
    const platform::DosError error = platform::NativeCreateNew(partial.c_str(), handle);
    if (error == platform::DosError::kFileExists) {
        std::fprintf(stderr, "arcv extract: %s is in the way; remove it first\n", partial.c_str());
        return tools::ExitCode::kFailure;
    }
    if (error != platform::DosError::kNone) {
        std::fprintf(stderr, "arcv extract: cannot create %s: %s\n", partial.c_str(),
                     bootstrap::ExtractResultText(bootstrap::ExtractResultFromDos(error)));
        return tools::ExitCode::kFailure;
    }
    // Only the creation matters here; the extractor opens the path again by name.
    platform::NativeClose(handle);
    std::string lastVolume;
    const bootstrap::ExtractResult result =
        Extract("extract", archive, partial, lastVolume, args.Style());
    if (result != bootstrap::ExtractResult::kOk) {
        // Removed on any failure, so no partial file is left behind.
        bootstrap::DosDelete(partial.c_str());
        return Report("extract", result, lastVolume, partial);
    }
    std::error_code ec;
    // An existing OUTPUT is replaced only here, after a complete extraction.
    std::filesystem::rename(partial, output, ec);
    if (ec) {
        std::fprintf(stderr, "arcv extract: cannot rename %s to %s: %s\n", partial.c_str(),
                     output.c_str(), ec.message().c_str());
        bootstrap::DosDelete(partial.c_str());
        return tools::ExitCode::kFailure;
    }
    return tools::ExitCode::kSuccess;
}

tools::ExitCode RunTest(const ExtractArgs& args) {
    const std::string& archive = args.archive;
    std::string scratch;
    // The scratch file sits in a private temporary folder; the file and, when empty, the folder
    // are removed after the run, whatever its result.
    const platform::DosError error = platform::CreatePrivateTempFile("ARC", scratch);
    if (error != platform::DosError::kNone) {
        std::fprintf(stderr, "arcv test: cannot make a temporary file: %s\n",
                     bootstrap::ExtractResultText(bootstrap::ExtractResultFromDos(error)));
        return tools::ExitCode::kFailure;
    }
    std::string lastVolume;
    const bootstrap::ExtractResult result =
        Extract("test", archive, scratch, lastVolume, args.Style());
    bootstrap::DosDelete(scratch.c_str());
    platform::RemoveTempDirectoryIfEmpty(scratch);
    if (result == bootstrap::ExtractResult::kOk)
        std::printf("%s: OK (check value and size agree)\n", archive.c_str());
    return Report("test", result, lastVolume, scratch);
}

}  // namespace

void AddExtractCommands(CLI::App& app, tools::ExitCode& exitCode) {
    // The shared_ptr keeps the parsed fields alive inside the callback after this function
    // returns; exitCode is captured by reference, so it must outlive parsing.
    auto paths = std::make_shared<ExtractArgs>();
    CLI::App* extract = app.add_subcommand(
        "extract", "Extract ARCHIVE into OUTPUT (continuation volumes: ARCHIVE.2, ARCHIVE.3, ...)");
    extract->add_option("ARCHIVE", paths->archive, "The archive (its first volume)")->required();
    extract->add_option("OUTPUT", paths->output, "The file to write")->required();
    tools::AddProgressOptions(*extract, paths->progress, &paths->quiet);
    extract->callback([paths, &exitCode] { exitCode = RunExtract(*paths); });

    auto archive = std::make_shared<ExtractArgs>();
    CLI::App* test = app.add_subcommand(
        "test", "Extract ARCHIVE to a scratch file and check its check value and size");
    test->add_option("ARCHIVE", archive->archive, "The archive (its first volume)")->required();
    tools::AddProgressOptions(*test, archive->progress, &archive->quiet);
    test->callback([archive, &exitCode] { exitCode = RunTest(*archive); });
}

}  // namespace arcv
