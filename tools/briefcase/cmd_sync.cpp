// briefcase sync ROOT: brings the briefcase and the office into step, file by
// file, by the sync record: what changed on one side only goes to the other;
// what changed on both is a conflict and nothing of it is written. The
// library's sync engine plans and writes; this command prints.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "briefcase/sync/sync_engine.h"
#include "briefcase/sync/sync_plan.h"
#include "briefcase/sync/sync_record.h"
#include "cli_support.h"
#include "conflict_prompt.h"
#include "dos_argument.h"
#include "failure_text.h"
#include "file_progress.h"
#include "other_names.h"
#include "platform/cause.h"
#include "platform/drives.h"
#include "sync_session.h"
#include "tools/progress.h"
#include "tools/progress_options.h"

namespace {

using kwdll::sync::SyncEvent;
using kwdll::sync::SyncVerb;

// Filled in by the option bindings in Setup and read by Run, Meter and Printer, all through
// references to the one object the runner keeps alive. An empty prefer leaves the engine's own
// default for settling conflicts, since Run sets engineOptions.prefer only for the two accepted
// words.
struct Options {
    std::string root;
    bool dryRun = false;
    bool returnOnly = false;
    std::string prefer;  // "", "office" or "briefcase"
    bool addNew = false;
    bool carryDeletions = false;
    bool checksum = false;     // every file's bytes read on both sides
    bool interactive = false;  // -i: a person settles each conflict
    bool verbose = false;
    bool quiet = false;
    bool progress = false;  // progress lines off a terminal too
};

// Maps each verb to the word printed in the first column. kSame and kRecorded share "same", so the
// listing does not tell them apart, and the summary also adds them together as unchanged. A value
// outside the enumerators falls through the switch and gets the empty string.
const char* VerbWord(SyncVerb verb) {
    switch (verb) {
        case SyncVerb::kSame:
        case SyncVerb::kRecorded:
            return "same";
        case SyncVerb::kRefresh:
            return "refresh";
        case SyncVerb::kReturn:
            return "return";
        case SyncVerb::kAdd:
            return "add";
        case SyncVerb::kCreate:
            return "create";
        case SyncVerb::kKeptBoth:
            return "keep both";
        case SyncVerb::kRenamed:
            return "renamed";
        case SyncVerb::kConflict:
            return "conflict";
        case SyncVerb::kNew:
            return "new";
        case SyncVerb::kDeletedInOffice:
            return "deleted in office";
        case SyncVerb::kDeletedInBriefcase:
            return "deleted in briefcase";
        case SyncVerb::kDelete:
            return "delete";
        case SyncVerb::kForget:
            return "forget";
        case SyncVerb::kFailed:
            return "failed";
    }
    return "";
}

// The verb as printed: a folder's says so.
std::string VerbText(const SyncEvent& event) {
    std::string verb = VerbWord(event.verb);
    // The " folder" suffix is added only for new, add, create and delete. A refreshed or
    // conflicting folder prints the bare verb. For example, a new folder prints "new folder" and
    // stretches past the nine-character column.
    if (event.item.folder && (event.verb == SyncVerb::kNew || event.verb == SyncVerb::kAdd ||
                              event.verb == SyncVerb::kCreate || event.verb == SyncVerb::kDelete)) {
        verb += " folder";
    }
    return verb;
}

// Chooses its wording from the planned action, not from the event's verb, which is kFailed here. A
// failed item therefore says what it was meant to do: a planned return that broke prints "not
// returned". Both deletion actions share "not deleted", and every other action gets "not synced".
const char* FailedWhat(const SyncEvent& event) {
    switch (event.item.decision.action) {
        case kwdll::sync::SyncAction::kRefresh:
            return "not refreshed";
        case kwdll::sync::SyncAction::kReturn:
            return "not returned";
        case kwdll::sync::SyncAction::kNew:
            return "not added";
        case kwdll::sync::SyncAction::kCreate:
            return "not created";
        case kwdll::sync::SyncAction::kDeletedInOffice:
        case kwdll::sync::SyncAction::kDeletedInBriefcase:
            return "not deleted";
        default:
            return "not synced";
    }
}

// The bytes a sync copies for an item as planned (a conflict's, which depend
// on how it is settled, are not foreseen).
uint64_t PlannedBytes(const kwdll::sync::PlanItem& item, const Options& options) {
    using kwdll::sync::SyncAction;
    // Folders and dry runs add nothing, so a dry run's Meter ends with a zero total and shows no
    // byte count at all. A new office file counts only with --add-new, because without it the file
    // is just listed.
    if (item.folder || options.dryRun) return 0;
    switch (item.decision.action) {
        case SyncAction::kRefresh:
            return item.office ? item.office->stamp.size : 0;
        case SyncAction::kReturn:
        case SyncAction::kCreate:
            return item.briefcase ? item.briefcase->stamp.size : 0;
        case SyncAction::kNew:
            return options.addNew && item.office ? item.office->stamp.size : 0;
        default:
            return 0;
    }
}

// Feeds the progress line: items done of the plan's, bytes copied.
class Meter {
  public:
    // Sums the planned bytes of every item up front. A sum of zero is passed as no total, not as a
    // zero total. For example, a refresh of a 100-byte office file and a return of a 50-byte copy
    // give a total of 150. The file total is the plan's item count, folders and unchanged items
    // included.
    Meter(const kwdll::sync::SyncPlan& plan, const Options& options, tools::Progress& line)
        : plan_(plan), options_(options), line_(line) {
        uint64_t bytes = 0;
        for (const kwdll::sync::PlanItem& item : plan.items) bytes += PlannedBytes(item, options);
        line_.SetTotals(plan.items.size(), bytes == 0 ? std::nullopt : std::optional(bytes));
    }

    // One item can produce several events, and the pointer comparison lets only the first of them
    // count. That first event adds the item's planned bytes to done_ and resets the in-flight
    // count for the next copy.
    void OnItem(const kwdll::sync::PlanItem& item) {
        // An item's first event comes once its copy is done.
        if (&item == current_) return;
        done_ += PlannedBytes(item, options_);
        current_ = &item;
        inFlight_ = 0;
        const kwdll::sync::PlanItem* first = plan_.items.data();
        // The file position comes from the item's place in plan.items. It is set only when the
        // event's item really lies inside that vector, so an item held elsewhere moves the bytes
        // but not the file count. For example, the item at index 2 sets 3 files done.
        if (&item >= first && &item < first + plan_.items.size()) {
            line_.SetFiles(static_cast<uint64_t>(&item - first) + 1);
        }
        line_.SetBytes(done_);
    }

    void OnBytes(uint64_t done) {
        // A copy is read again to verify it: the larger count stands.
        inFlight_ = std::max(inFlight_, done);
        line_.SetBytes(done_ + inFlight_);
        line_.Update();
    }

    void Clear() { line_.Clear(); }
    void Update() { line_.Update(); }

  private:
    // These are references only, so the plan, options and progress line must outlive the Meter. In
    // Run all three are locals declared before it.
    const kwdll::sync::SyncPlan& plan_;
    const Options& options_;
    tools::Progress& line_;
    const kwdll::sync::PlanItem* current_ = nullptr;
    uint64_t done_ = 0;
    uint64_t inFlight_ = 0;
};

// The observer handed to RunSync. Each event goes to the Meter first, so the progress counts
// advance even for lines that are not printed. The progress line is cleared before any text and
// redrawn after it, so the two never share a line.
class Printer final : public kwdll::sync::SyncObserver {
  public:
    Printer(const Options& options, Meter& meter) : options_(options), meter_(meter) {}

    void OnEvent(const SyncEvent& event) override {
        meter_.OnItem(event.item);
        // Failures are printed whatever the -q and -v settings. stdout is flushed before writing
        // to stderr so that earlier listing lines stay ahead of the error. The cause and step
        // parts are left out when they are empty.
        if (event.verb == SyncVerb::kFailed) {
            meter_.Clear();
            std::fflush(stdout);
            const std::string cause = platform::CauseText(event.cause);
            std::fprintf(stderr, "briefcase: sync: %s: %s: %s%s%s%s\n",
                         event.item.officePath.c_str(), FailedWhat(event), event.reason.c_str(),
                         cause.empty() ? "" : ": ", cause.c_str(),
                         event.step.empty() ? "" : (" (" + event.step + ")").c_str());
            meter_.Update();
            return;
        }
        // Despite the name, this is true for every verb but conflict. Under -q, therefore, only
        // conflicts and failures reach the output.
        const bool quiet = event.verb != SyncVerb::kConflict;
        // Same, recorded and forget events are printed only with -v; -q and -v cannot both be
        // given.
        if (event.verb == SyncVerb::kSame || event.verb == SyncVerb::kRecorded ||
            event.verb == SyncVerb::kForget) {
            if (!options_.verbose) return meter_.Update();
        } else if (options_.quiet && quiet) {
            return meter_.Update();
        }
        meter_.Clear();
        std::printf("%-9s %s  (%s)\n", VerbText(event).c_str(), event.item.officePath.c_str(),
                    event.reason.c_str());
        std::fflush(stdout);
        meter_.Update();
    }

  private:
    const Options& options_;
    Meter& meter_;
};

// The steps run in a fixed order, and all of them come before any write. First -i is checked
// against a terminal, then the root is resolved, the session opened, the plan built, its problems
// printed and conflicts asked about. Only then does the engine run. After it, the unnamable names
// are listed, the session is finished and the summary is printed.
tools::ExitCode Run(const Options& options) {
    if (options.interactive && !briefcase_cli::CanAskAboutConflicts()) {
        std::fprintf(stderr,
                     "briefcase: sync: -i needs a terminal; use --prefer office|briefcase in "
                     "scripts\n");
        return tools::ExitCode::kTrouble;
    }
    const std::optional<std::string> rootArgument =
        briefcase_cli::RootArgument(options.root, briefcase_cli::RootNeed::kReadable);
    if (!rootArgument) return tools::ExitCode::kTrouble;
    const std::string& root = *rootArgument;

    // The third argument is false for a dry run. A session that is not Ready stops the run with
    // kTrouble, before any planning.
    briefcase_cli::SyncSession session(root, "sync", !options.dryRun);
    if (!session.Ready()) return tools::ExitCode::kTrouble;

    // This is a warning only. Without a record, every difference between the two sides is planned
    // as a conflict. The "(the record starts now)" note is left out of a dry run.
    if (session.Record().Created() || !session.Record().Exists()) {
        std::fprintf(stderr,
                     "briefcase: sync: %s has no sync record: a file whose two sides differ is "
                     "a conflict, never settled by dates%s\n",
                     root.c_str(), options.dryRun ? "" : " (the record starts now)");
    }
    kwdll::sync::PlanOptions planOptions;
    planOptions.descendNewFolders = options.addNew;
    planOptions.checksum = options.checksum;
    const tools::ProgressStyle style = tools::ChooseProgressStyle(options.quiet, options.progress);
    tools::Progress line("sync", style);
    // The "planning" note is shown while PlanSync runs, and the line is cleared afterwards so that
    // problem lines start on a clean row.
    line.SetNote("planning");
    line.KeepAlive();
    line.Update();
    kwdll::sync::SyncPlan plan = kwdll::sync::PlanSync(root, session.Record(), planOptions);
    line.Clear();
    size_t problems = 0;
    for (const kwdll::sync::PlanProblem& problem : plan.problems) {
        const std::string cause = platform::CauseText(problem.cause);
        // A failing problem counts toward problems: it is added to "failed" in the summary and
        // forces exit status 1. A problem that is not a failure is listed as "skipped", and only
        // without -q.
        if (problem.failure) {
            ++problems;
            std::fflush(stdout);
            std::fprintf(stderr, "briefcase: sync: %s: %s%s%s\n", problem.path.c_str(),
                         problem.what.c_str(), cause.empty() ? "" : ": ", cause.c_str());
        } else if (!options.quiet) {
            std::printf("%-9s %s  (%s)\n", "skipped", problem.path.c_str(), problem.what.c_str());
        }
    }

    // An interrupted round of questions returns before RunSync is called, which is why the message
    // can say that nothing was written. Answers given before the interruption are dropped with the
    // rest.
    if (options.interactive &&
        briefcase_cli::AskAboutConflicts(plan) == briefcase_cli::Asked::kInterrupted) {
        std::fprintf(stderr, "briefcase: sync: interrupted; nothing was written\n");
        return tools::ExitCode::kFailure;
    }

    kwdll::sync::SyncOptions engineOptions;
    engineOptions.dryRun = options.dryRun;
    engineOptions.addNew = options.addNew;
    engineOptions.returnOnly = options.returnOnly;
    engineOptions.carryDeletions = options.carryDeletions;
    engineOptions.checksum = options.checksum;
    if (options.prefer == "office") engineOptions.prefer = kwdll::sync::Prefer::kOffice;
    if (options.prefer == "briefcase") engineOptions.prefer = kwdll::sync::Prefer::kBriefcase;
    line.SetNote("");
    // The clock restarts so that the timing measures the sync alone, not the planning.
    line.RestartClock();
    Meter meter(plan, options, line);
    Printer printer(options, meter);
    briefcase_cli::OtherNamesJournal journal(session.Journal(), "sync");
    kwdll::sync::SyncTally tally;
    {
        // One folder's lookups serve all of its items, not one call each.
        const platform::DriveHandleHold hold;
        const briefcase_cli::ByteFeed bytes(
            [&meter](const char*, uint64_t done, uint64_t) { meter.OnBytes(done); });
        line.Update();
        tally = kwdll::sync::RunSync(plan, session.Record(), engineOptions, printer, &journal);
    }
    line.Finish();

    // Nothing syncs what no DOS path can name: said, so that it is not taken for synced.
    if (!options.quiet) {
        for (const auto& [folder, name] : plan.unnamable) {
            std::printf("%-9s %s\\%s  (%s)\n", "no name", folder.c_str(), name.c_str(),
                        briefcase_cli::UnnamableReason(name).c_str());
        }
    }

    tools::ExitCode exitCode = tools::ExitCode::kSuccess;
    // A session that fails to finish still gets its summary printed, and then exits with kFailure.
    if (!session.Finish()) exitCode = tools::ExitCode::kFailure;
    if (!options.quiet) {
        std::string unnamable;
        if (!plan.unnamable.empty()) {
            unnamable = ", " + std::to_string(plan.unnamable.size()) + " with no DOS name";
        }
        std::string kept;
        if (tally.keptBoth != 0) kept = ", " + std::to_string(tally.keptBoth) + " kept both";
        if (tally.renamed != 0) kept += ", " + std::to_string(tally.renamed) + " renamed";
        std::printf(
            "sync: %zu refreshed, %zu returned, %zu added, %zu created, %zu deleted, %zu "
            "conflicts%s, %zu new not added, %zu new folders not added, %zu deletions not "
            "carried, %zu failed, %zu unchanged%s%s\n",
            tally.refreshed, tally.returned, tally.added, tally.created, tally.deleted,
            tally.conflicts, kept.c_str(), tally.newFiles, tally.newFolders, tally.deletions,
            tally.failed + problems, tally.same + tally.recorded, unnamable.c_str(),
            options.dryRun ? " (dry run: nothing was changed)" : "");
    }
    // Conflicts left unsettled give exit status 1 even when every other item succeeded, and so
    // does any planning problem.
    if (tally.conflicts > 0 || tally.failed > 0 || problems > 0) {
        exitCode = tools::ExitCode::kFailure;
    }
    return exitCode;
}

briefcase_cli::Runner Setup(CLI::App& command) {
    // The Options object sits in a shared_ptr that the runner captures, so the fields CLI11 writes
    // to stay alive until the runner is called.
    auto options = std::make_shared<Options>();
    command.add_option("ROOT", options->root, "Briefcase root: A:\\BRIEFCAS, or a host folder")
        ->required();
    command.add_flag("-n,--dry-run", options->dryRun,
                     "Print what would be done, and change nothing (nor the record)");
    command.add_flag("--return-only", options->returnOnly,
                     "Take returned files out of the briefcase, as plain return does");
    // --prefer accepts only "office" or "briefcase", and -i excludes it, so a conflict is settled
    // either by the flag or by asking, never both.
    auto* prefer = command
                       .add_option("--prefer", options->prefer,
                                   "Settle conflicts: keep the office file's or the briefcase "
                                   "copy's edit (the other edit is lost)")
                       ->check(CLI::IsMember({"office", "briefcase"}));
    command
        .add_flag("-i,--interactive", options->interactive,
                  "Ask, on the terminal, how to settle each conflict before anything is written")
        ->excludes(prefer);
    command.add_flag("--add-new", options->addNew,
                     "Add office files and folders that are new in the directories the "
                     "briefcase holds");
    command.add_flag("--delete", options->carryDeletions,
                     "Carry deletions to the other side: an office file to the trash, a copy "
                     "removed (only while that side is unchanged since the last sync)");
    command.add_flag("-c,--checksum", options->checksum,
                     "Read every file on both sides and compare its contents with the record: "
                     "finds edits that kept their date and size (slower)");
    auto* verbose =
        command.add_flag("-v,--verbose", options->verbose, "Also list the unchanged files");
    // -q and -v exclude each other, which is why Printer never has to choose between them.
    command
        .add_flag("-q,--quiet", options->quiet, "Print only conflicts and errors, and no progress")
        ->excludes(verbose);
    tools::AddProgressOptions(command, options->progress, nullptr);
    command.footer(
        "For every copy, every file of the sync record, and every office file and folder\n"
        "in a directory the briefcase holds:\n"
        "  refresh   the office file changed since the last sync: copied in again\n"
        "  return    the copy changed: copied back to the office; the copy stays\n"
        "            (--return-only takes it out, while it is unchanged)\n"
        "  create    a file or folder made in the briefcase: created in the office\n"
        "  new       an office file or folder without a copy: listed; --add-new adds it\n"
        "  deleted in briefcase / deleted in office\n"
        "            deleted on one side, unchanged on the other: listed; --delete\n"
        "            carries the deletion (an office file goes to the desktop trash)\n"
        "  conflict  both changed, or one changed and the other was deleted, or the two\n"
        "            differ and the record cannot tell which changed, or one changed while\n"
        "            sync ran: nothing is written; --prefer or -i settles it\n"
        "  keep both a conflict settled by -i for both edits: the briefcase's goes beside\n"
        "            the office file, on both sides, as NAME (briefcase YYYY-MM-DD).EXT\n"
        "  skipped   a link in the briefcase: nothing is read or written through it\n"
        "A rename is a deletion and a creation.\n"
        "Every write goes to a new file that is verified, then checked against what\n"
        "was planned, before it takes the old file's place. The sync record\n"
        "(" +
        std::string(kwdll::sync::kSyncRecordName) +
        " in ROOT) says what both sides were at the last sync;\n"
        "nothing is decided by dates.\n"
        "An edit is found by its date and size; --checksum reads every file on both\n"
        "sides and compares its contents with the record instead, for a FAT driver that\n"
        "keeps a file's old date on a write, a tool that sets dates back, or a doubt.\n"
        "-i shows each conflict (both sides' date and size) and asks: o keep the office\n"
        "edit, b keep the briefcase edit, k keep both, s skip, d show again with a\n"
        "diff -u of text files, q skip the rest (so does the end of input); for an edit\n"
        "against a deletion, e keep the edit or x carry the deletion. Only on a\n"
        "terminal; with --dry-run it asks and shows what would be done.\n"
        "Exit status: 0 when everything was done, 1 when conflicts or failures remain,\n"
        "2 for bad arguments or a sync record that cannot be used.");
    return [options] { return Run(*options); };
}

// A namespace-scope object that registers "sync" with its description and Setup, taking effect
// during static initialisation.
const briefcase_cli::CommandRegistration registered{
    "sync", "Bring briefcase and office into step by the sync record (conflicts never written)",
    Setup};

}  // namespace
