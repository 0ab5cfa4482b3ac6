// briefcase add-tree ROOT DIR PATTERN: adds the matching files of every
// subdirectory below DIR (not DIR's own files) to the briefcase at ROOT.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "briefcase/progress_observer.h"
#include "briefcase/status_codes.h"
#include "cli_support.h"
#include "kwdll.h"
#include "platform/native_file.h"
#include "record_guard.h"
#include "tree_arguments.h"
#include "tree_recorder.h"

namespace {

// Tallies the walk's files and, on a terminal, keeps one progress line on
// standard error up to date.
class TreeProgress final : public kwdll::ProgressObserver {
  public:
    TreeProgress() : drawing_(platform::NativeIsTerminal(platform::kStandardError)) {
        previous_ = kwdll::SetProgressObserver(this);
    }
    ~TreeProgress() override {
        kwdll::SetProgressObserver(previous_);
        Clear();
    }
    TreeProgress(const TreeProgress&) = delete;
    TreeProgress& operator=(const TreeProgress&) = delete;

    void OnTreeFile(const char* officePath, uint64_t size, uint16_t status) override {
        ++files_;
        bytes_ += size;
        if (status == kwdll::kStatusSuccess) {
            ++added_;
            addedBytes_ += size;
        } else if (status >= kwdll::kStatusIdentical && status <= kwdll::kStatusDifferentContents) {
            // A copy is already in the briefcase; an unforced add leaves it.
            ++skipped_;
        } else {
            ++failed_;
            Clear();
            const char* text = kwdll::StatusText(status);
            std::fprintf(stderr, "briefcase: %s: not added (%s)\n", officePath,
                         text != nullptr && *text != '\0' ? text : "the file cannot be read");
        }
        if (drawing_ && (files_ % 64 == 1 || size > (1u << 20))) Draw();
    }

    uint64_t added() const { return added_; }
    uint64_t addedBytes() const { return addedBytes_; }
    uint64_t skipped() const { return skipped_; }
    uint64_t failed() const { return failed_; }

    // Takes the progress line off the terminal.
    void Clear() {
        if (!drawn_) return;
        std::fputs("\r\033[K", stderr);
        drawn_ = false;
    }

  private:
    void Draw() {
        std::fprintf(stderr, "\r\033[Kadd-tree: %llu files, %llu bytes",
                     static_cast<unsigned long long>(files_),
                     static_cast<unsigned long long>(bytes_));
        std::fflush(stderr);
        drawn_ = true;
    }
    bool drawing_;
    bool drawn_ = false;
    uint64_t files_ = 0;
    uint64_t bytes_ = 0;
    uint64_t added_ = 0;
    uint64_t addedBytes_ = 0;
    uint64_t skipped_ = 0;
    uint64_t failed_ = 0;
    kwdll::ProgressObserver* previous_ = nullptr;
};

struct Arguments {
    std::string root;
    std::string directory;
    std::string pattern = "*.*";
};

int Run(const Arguments& arguments) {
    std::optional<std::string> root = briefcase_cli::BriefcaseRootArgument(arguments.root);
    if (!root) return briefcase_cli::kExitUsage;
    const std::optional<std::string> directory =
        briefcase_cli::TreeDirectoryArgument(arguments.directory);
    if (!directory) return briefcase_cli::kExitUsage;

    uint16_t status = 0;
    uint64_t failed = 0;
    briefcase_cli::RecordGuard record = briefcase_cli::RecordGuard::ForAdd(*root);
    {
        TreeProgress progress;
        {
            briefcase_cli::TreeRecorder recorder(record);
            status =
                KWADDSUBDIRECTORIES(root->data(), directory->c_str(), arguments.pattern.c_str());
        }
        progress.Clear();
        std::printf(
            "added %llu files (%llu bytes), skipped %llu already in the briefcase, "
            "failed %llu\n",
            static_cast<unsigned long long>(progress.added()),
            static_cast<unsigned long long>(progress.addedBytes()),
            static_cast<unsigned long long>(progress.skipped()),
            static_cast<unsigned long long>(progress.failed()));
        failed = progress.failed();
    }
    if (!record.Finish()) ++failed;
    if (status != 0) {
        std::fprintf(stderr, "briefcase: the current directory could not be restored\n");
        return briefcase_cli::kExitFailure;
    }
    return failed == 0 ? briefcase_cli::kExitSuccess : briefcase_cli::kExitFailure;
}

briefcase_cli::Runner Setup(CLI::App& command) {
    auto arguments = std::make_shared<Arguments>();
    command.add_option("ROOT", arguments->root, "Briefcase root directory (DOS or host path)")
        ->required();
    command
        .add_option("DIR", arguments->directory,
                    "Office directory whose subdirectories are added (its own files are not)")
        ->required();
    command.add_option("PATTERN", arguments->pattern,
                       "File-name pattern for the files and the subdirectories walked into "
                       "(default *.*)");
    return [arguments] { return Run(*arguments); };
}

const briefcase_cli::CommandRegistration registered{
    "add-tree", "Add the files of every subdirectory below an office directory", Setup};

}  // namespace
