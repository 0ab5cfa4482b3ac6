// briefcase add-tree ROOT DIR [PATTERN]: adds the matching files of DIR and of
// every subdirectory below it to the briefcase at ROOT. The library's export
// adds the subdirectories' files; the files of DIR itself are added here, one
// add each (KWADDFILE's operation), so that a user's first add-tree of a folder
// takes the folder.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "briefcase/common/briefcase_handle.h"
#include "briefcase/common/library_state.h"
#include "briefcase/common/progress_observer.h"
#include "briefcase/common/status_codes.h"
#include "briefcase/transfer/file_transfer.h"
#include "briefcase/tree/tree_walk.h"
#include "cli_support.h"
#include "dos_argument.h"
#include "failure_text.h"
#include "journal_watch.h"
#include "kwdll.h"
#include "platform/directory.h"
#include "platform/drives.h"
#include "platform/host_entry.h"
#include "platform/native_file.h"
#include "record_guard.h"
#include "skipped_directories.h"
#include "tools/progress.h"
#include "tools/progress_options.h"
#include "tree_recorder.h"

namespace {

struct Arguments {
    std::string root;
    std::string directory;
    std::string pattern = "*.*";
    bool refresh = false;
    bool verbose = false;
    bool progress = false;  // progress lines off a terminal too
    bool quiet = false;     // no progress at all
};

// Tallies the files by outcome, names each failure with its reason on
// standard error and keeps the progress line up to date.
class TreeProgress final : public kwdll::ProgressObserver {
  public:
    TreeProgress(const std::string& root, bool verbose, tools::ProgressStyle style)
        : root_(root), verbose_(verbose), line_("add-tree", style) {
        previous_ = kwdll::SetProgressObserver(this);
        line_.KeepAlive();
        line_.Update();
    }
    ~TreeProgress() override {
        kwdll::SetProgressObserver(previous_);
        Clear();
    }
    TreeProgress(const TreeProgress&) = delete;
    TreeProgress& operator=(const TreeProgress&) = delete;

    // A large file's bytes as they are copied and verified, so that one
    // long copy shows as work going on.
    void OnFileBytes(const char* path, uint64_t done, uint64_t total) override {
        if (!line_.Shown()) return;
        if (done > inFlight_) inFlight_ = done;
        line_.SetBytes(bytes_ + std::min(inFlight_, total));
        if (total >= kNamedSize) line_.SetNote(path);
        line_.Update();
    }

    void OnTreeFile(const char* officePath, uint64_t size, const kwdll::Outcome& outcome) override {
        ++files_;
        bytes_ += size;
        inFlight_ = 0;
        const kwdll::Status status = outcome.status;
        // A copy found under another case is another file's: this one is
        // not in the briefcase, and refreshing it would overwrite that copy.
        const bool collision = status >= kwdll::Status::kIdentical &&
                               status <= kwdll::Status::kDifferentContents &&
                               !outcome.collidesWith.empty();
        switch (collision ? kwdll::Status::kFailure : status) {
            case kwdll::Status::kSuccess:
                ++added_;
                addedBytes_ += size;
                Verbose("added", officePath);
                break;
            case kwdll::Status::kIdentical:
                ++identical_;
                Verbose("identical", officePath);
                break;
            case kwdll::Status::kOfficeNewer:
                // Refreshed afterwards with --refresh; an unforced add leaves it.
                officeNewer_.push_back(officePath);
                Verbose("office newer", officePath);
                break;
            case kwdll::Status::kBriefcaseNewer:
            case kwdll::Status::kDifferentSizes:
            case kwdll::Status::kDifferentContents:
                ++kept_;
                Verbose(status == kwdll::Status::kBriefcaseNewer ? "briefcase newer" : "different",
                        officePath);
                break;
            default:
                Fail(officePath, outcome);  // names the collision too
                break;
        }
        line_.SetFiles(files_);
        line_.SetBytes(bytes_);
        line_.SetNote("");
        line_.Update();
    }

    void OnSkippedDirectory(const char* path, const platform::Cause& cause) override {
        ++failed_;
        Clear();
        std::fprintf(stderr, "briefcase: %s: not added, nor anything below it: %s\n", path,
                     briefcase_cli::SkippedDirectoryReason(cause).c_str());
    }

    // A file or folder a DOS path cannot name, so no copy can be made of it:
    // said, and counted as failed, so that nobody takes the tree for whole.
    void OnUnnamableEntry(const char* directory, const char* hostName) override {
        ++failed_;
        Clear();
        std::fprintf(stderr, "briefcase: %s: \"%s\": not added: %s\n", directory, hostName,
                     briefcase_cli::UnnamableReason(hostName).c_str());
    }

    // A file named like the library's temporary copies: no walk takes it, so
    // it has no copy; said, and counted as failed, like an unnamable one.
    void OnReservedEntry(const char* directory, const char* name) override {
        ++failed_;
        Clear();
        std::fprintf(stderr, "briefcase: %s: \"%s\": not added: %s\n", directory, name,
                     briefcase_cli::kReservedReason);
    }

    // The outcome of a forced add that refreshes an office-newer copy.
    void OnRefreshed(const std::string& officePath, const kwdll::Outcome& outcome) {
        if (outcome.status != kwdll::Status::kSuccess) {
            Fail(officePath.c_str(), outcome);
            return;
        }
        ++refreshed_;
        Verbose("refreshed", officePath.c_str());
    }

    // A refresh that would overwrite an edit made to the copy since it was made.
    void OnConflict(const std::string& officePath, const std::string& why) {
        ++failed_;
        Clear();
        std::fprintf(stderr, "briefcase: %s: not refreshed: conflict: %s (use sync --prefer)\n",
                     officePath.c_str(), why.c_str());
    }

    const std::vector<std::string>& officeNewer() const { return officeNewer_; }
    bool HasFailures() const { return failed_ != 0; }

    void PrintSummary(bool refresh) const {
        std::printf("added %llu files (%llu bytes); ", Wide(added_), Wide(addedBytes_));
        if (refresh) {
            std::printf("%llu refreshed (office newer); ", Wide(refreshed_));
        } else {
            std::printf("%llu office newer, not refreshed (use sync or --refresh); ",
                        Wide(officeNewer_.size()));
        }
        std::printf("%llu identical; %llu briefcase newer or different, kept; %llu failed\n",
                    Wide(identical_), Wide(kept_), Wide(failed_));
    }

    // Takes the progress line off the terminal.
    void Clear() { line_.Clear(); }
    // Ends the progress line before the summary.
    void Finish() { line_.Finish(); }

  private:
    static unsigned long long Wide(uint64_t value) { return value; }

    void Verbose(const char* outcome, const char* officePath) {
        if (!verbose_) return;
        Clear();
        std::printf("%-16s %s\n", outcome, officePath);
        std::fflush(stdout);
    }

    void Fail(const char* officePath, const kwdll::Outcome& outcome) {
        ++failed_;
        Clear();
        const kwdll::Status status = outcome.status;
        const std::string reason = briefcase_cli::AddFailureReason(outcome);
        const char* text = kwdll::StatusText(status);
        std::fprintf(stderr, "briefcase: %s: not added: %s (status %u)%s%s\n", officePath,
                     text != nullptr && *text != '\0' ? text : "failed",
                     static_cast<unsigned>(kwdll::StatusCode(status)), reason.empty() ? "" : ": ",
                     reason.c_str());
    }

    std::string root_;
    // A file this large is named on the progress line while it is copied.
    static constexpr uint64_t kNamedSize = 8u << 20;

    bool verbose_;
    tools::Progress line_;
    uint64_t inFlight_ = 0;  // bytes of the file being copied
    uint64_t files_ = 0;
    uint64_t bytes_ = 0;
    uint64_t added_ = 0;
    uint64_t addedBytes_ = 0;
    uint64_t identical_ = 0;
    uint64_t kept_ = 0;
    uint64_t refreshed_ = 0;
    uint64_t failed_ = 0;
    std::vector<std::string> officeNewer_;
    kwdll::ProgressObserver* previous_ = nullptr;
};

// The plain files of the folder itself that match the pattern. The names
// its search leaves out (no DOS name, a temporary copy's) the walk of the
// export names already: it reads the folder given too.
std::vector<platform::FindEntry> OwnFiles(const std::string& directory,
                                          const std::string& pattern) {
    std::vector<platform::FindEntry> files;
    platform::DirectorySearch search;
    platform::FindEntry entry;
    for (platform::DosError result = search.First(directory + "\\" + pattern, 0, entry);
         result == platform::DosError::kNone; result = search.Next(entry)) {
        files.push_back(entry);
    }
    return files;
}

tools::ExitCode Run(const Arguments& arguments) {
    // A root that does not exist yet is made by the first add; one that
    // exists must be a folder that can be read.
    const std::optional<std::string> root =
        briefcase_cli::RootArgument(arguments.root, briefcase_cli::RootNeed::kReadableOrNew);
    if (!root) return tools::ExitCode::kTrouble;
    const std::optional<std::string> directory =
        briefcase_cli::OfficeFolderArgument(arguments.directory);
    if (!directory) return tools::ExitCode::kTrouble;

    uint16_t status = 0;
    bool failed = false;
    briefcase_cli::RecordGuard record = briefcase_cli::RecordGuard::ForAdd(*root);
    if (!record.Ready()) return tools::ExitCode::kTrouble;
    {
        // The folder's own files are added one call each: its lookups (the
        // briefcase folder's name index) are kept from one call to the next,
        // else every file would read the whole folder again.
        const platform::DriveHandleHold hold;
        TreeProgress progress(*root, arguments.verbose,
                              tools::ChooseProgressStyle(arguments.quiet, arguments.progress));
        briefcase_cli::JournalWatch journal(record);
        {
            // Installed after the progress display, so it sees every event first
            // and passes it on.
            briefcase_cli::TreeRecorder recorder(record);
            std::string rootText = *root;
            status =
                KWADDSUBDIRECTORIES(rootText.data(), directory->c_str(), arguments.pattern.c_str());
            for (const platform::FindEntry& file : OwnFiles(*directory, arguments.pattern)) {
                const std::string officePath = kwdll::JoinPath(*directory, file.name);
                if (officePath.empty()) continue;
                // KWADDFILE's own operation, which keeps the cause of a failure;
                // the name is the one the search listed, so it is not looked up.
                const kwdll::Briefcase handle(*root);
                const kwdll::Outcome outcome =
                    kwdll::AddOfficeFile(handle, officePath, kwdll::kUnforced, true);
                recorder.OnTreeFile(officePath.c_str(), file.size, outcome);
            }
        }
        // A whole tree (not a pattern's pick) makes its folder one sync keeps
        // whole; recorded once the briefcase exists.
        if (arguments.pattern == "*.*" || arguments.pattern == "*") {
            const std::optional<platform::ResolvedPath> made = platform::ResolvePath(*root);
            platform::HostEntryKind kind = platform::HostEntryKind::kNothing;
            if (made && platform::HostEntryAt(made->host, kind) == platform::DosError::kNone &&
                kind == platform::HostEntryKind::kDirectory) {
                record.HeldFolder(*directory);
            }
        }
        if (arguments.refresh) {
            for (const std::string& officePath : progress.officeNewer()) {
                if (const auto conflict = record.AddConflict(officePath)) {
                    progress.OnConflict(officePath, *conflict);
                    continue;
                }
                const kwdll::Briefcase handle(*root);
                const kwdll::Outcome refreshed = kwdll::AddFile(handle, officePath, kwdll::kForced);
                if (refreshed.Succeeded()) record.Added(officePath, true);
                progress.OnRefreshed(officePath, refreshed);
            }
        }
        progress.Finish();
        progress.PrintSummary(arguments.refresh);
        failed = progress.HasFailures();
    }
    if (!record.Finish()) failed = true;
    if (status != 0) {
        std::fprintf(stderr, "briefcase: the current directory could not be restored\n");
        return tools::ExitCode::kFailure;
    }
    return failed ? tools::ExitCode::kFailure : tools::ExitCode::kSuccess;
}

briefcase_cli::Runner Setup(CLI::App& command) {
    auto arguments = std::make_shared<Arguments>();
    command.add_option("ROOT", arguments->root, "Briefcase root directory (DOS or host path)")
        ->required();
    command
        .add_option("DIR", arguments->directory, "Office directory to add, with its subdirectories")
        ->required();
    command.add_option("PATTERN", arguments->pattern,
                       "File-name pattern for the files and the subdirectories walked into "
                       "(default *.*)");
    command.add_flag("--refresh", arguments->refresh,
                     "Replace copies whose office file is newer (a forced add of those)");
    command.add_flag("-v,--verbose", arguments->verbose, "Print each file's outcome");
    tools::AddProgressOptions(command, arguments->progress, &arguments->quiet);
    command.footer(
        "Adds the matching files of DIR and of every subdirectory below it; a copy already in\n"
        "the briefcase is compared, never replaced (--refresh replaces those whose office file\n"
        "is newer). The summary counts files added, identical, office newer, briefcase newer\n"
        "or different (kept), and failures; each failure is named on standard error with the\n"
        "reason the system gave, and so is a subdirectory that could not be entered (too deep\n"
        "for a 255-character path, or unreadable). Exit status: 0 when nothing failed, 1 when\n"
        "any file or subdirectory failed, 2 when ROOT or DIR cannot be used.");
    return [arguments] { return Run(*arguments); };
}

const briefcase_cli::CommandRegistration registered{
    "add-tree", "Add the files of an office directory and of every subdirectory below it", Setup};

}  // namespace
