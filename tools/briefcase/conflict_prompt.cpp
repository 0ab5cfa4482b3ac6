/*
 * Settles a sync plan's conflicts through the terminal before anything is written, setting each
 * askable item's settlement from a typed letter. AskAboutConflicts counts the askable items, then
 * hands each to Settle, which builds its choices (ChoicesFor) and prompt (Question), shows both
 * sides and reads lines until an answer settles, skips or quits. "d" shows the sides again and,
 * when both exist, runs diff -u as a child process once both files look like text. One QuitWatch
 * is shared by every prompt and the diff child, so a quit request anywhere ends with kInterrupted.
 */
#include "conflict_prompt.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "briefcase/sync/sync_engine.h"
#include "platform/drives.h"
#include "platform/process.h"
#include "platform/stream.h"
#include "platform/terminal.h"

namespace briefcase_cli {

namespace {

using kwdll::sync::PlanItem;
using kwdll::sync::Settlement;
using kwdll::sync::SideState;

// How much of a file is looked at to call it text: no NUL in it.
constexpr size_t kTextProbe = 8192;

// Only a file's conflict, with at least one side, is settled by a choice.
bool Askable(const PlanItem& item) {
    // Folders are never asked about, nor a conflict whose two sides are both absent.
    return item.decision.action == kwdll::sync::SyncAction::kConflict && !item.folder &&
           (item.office || item.briefcase);
}

// The letter typed, the settlement it sets, and the line PrintHelp shows for it.
struct Choice {
    char letter;
    Settlement settlement;
    const char* help;
};

// What settles this conflict; the engine refuses the others (a return
// through a link that leads out of the folder, keeping both beside a link).
std::vector<Choice> ChoicesFor(const PlanItem& item) {
    // Office side gone: 'e' maps to kKeepBriefcase and 'x' to kKeepOffice, the reverse of the
    // briefcase-gone case below.
    if (!item.office) {
        return {{'e', Settlement::kKeepBriefcase,
                 "keep the briefcase edit: the office file is made again"},
                {'x', Settlement::kKeepOffice, "carry the deletion: the copy is removed"}};
    }
    if (!item.briefcase) {
        return {{'e', Settlement::kKeepOffice, "keep the office edit: the copy is made again"},
                {'x', Settlement::kKeepBriefcase,
                 "carry the deletion: the office file goes to the trash"}};
    }
    std::vector<Choice> choices = {
        {'o', Settlement::kKeepOffice,
         "keep the office edit: the copy is refreshed, the briefcase edit is lost"}};
    // With no return path the briefcase edit cannot go back, so 'b' is left out.
    if (!item.returnPath.empty()) {
        choices.push_back({'b', Settlement::kKeepBriefcase,
                           "keep the briefcase edit: it is returned, the office edit is lost"});
    }
    // Keeping both is offered only when the edit would return to the office file's own path.
    if (item.returnPath == item.officePath) {
        choices.push_back({'k', Settlement::kKeepBoth,
                           "keep both: the briefcase edit goes beside the office file, on both "
                           "sides, as NAME (briefcase YYYY-MM-DD).EXT"});
    }
    return choices;
}

// For a one-sided conflict the prompt is fixed and choices are not read; otherwise any letter but
// 'o' or 'b' is taken as 'k'. Example: no return path gives "[o]ffice edit, [s]kip, [d]iff, [q]uit
// asking? ".
std::string Question(const PlanItem& item, const std::vector<Choice>& choices) {
    std::string question;
    if (!item.office || !item.briefcase) {
        question = "[e] keep the edit, [x] carry the deletion, [s]kip, [d] show again";
    } else {
        for (const Choice& choice : choices) {
            switch (choice.letter) {
                case 'o':
                    question += "[o]ffice edit, ";
                    break;
                case 'b':
                    question += "[b]riefcase edit, ";
                    break;
                default:
                    question += "[k]eep both, ";
                    break;
            }
        }
        question += "[s]kip, [d]iff";
    }
    return question + ", [q]uit asking? ";
}

// Shown after any answer that is not understood; bothSides decides whether the diff is mentioned.
void PrintHelp(const std::vector<Choice>& choices, bool bothSides) {
    for (const Choice& choice : choices) std::printf("  %c  %s\n", choice.letter, choice.help);
    std::printf("  s  skip: it stays a conflict\n");
    std::printf("  d  show both sides again%s\n", bothSides ? ", with diff -u of text files" : "");
    std::printf("  q  skip this conflict and every one after it\n");
}

void PrintSide(const char* side, const std::optional<SideState>& state) {
    if (state) {
        std::printf("  %-10s %s\n", side, kwdll::sync::StampText(state->stamp).c_str());
    } else {
        // An absent side reads as deleted.
        std::printf("  %-10s deleted\n", side);
    }
}

void Show(const PlanItem& item, size_t number, size_t total) {
    std::printf("conflict %zu of %zu: %s  (%s)\n", number, total, item.officePath.c_str(),
                item.decision.reason);
    PrintSide("office", item.office);
    PrintSide("briefcase", item.briefcase);
}

enum class Text { kText, kBinary, kUnreadable };

// Reads at most kTextProbe bytes; an empty file has no NUL, so it counts as text.
Text TextOf(const std::string& dosPath) {
    const std::unique_ptr<platform::Stream> stream = platform::Stream::Open(dosPath, "rb");
    if (!stream) return Text::kUnreadable;
    std::vector<char> head(kTextProbe);
    const size_t got = stream->Read(head.data(), head.size());
    if (stream->HasError()) return Text::kUnreadable;
    return std::memchr(head.data(), '\0', got) == nullptr ? Text::kText : Text::kBinary;
}

// diff -u office copy, run directly (no shell) on the two host paths. False
// when a quit request came meanwhile.
bool Diff(const PlanItem& item, platform::QuitWatch& watch) {
    // The first side that is binary or unreadable ends the diff; true keeps the prompt going.
    for (const auto& [side, path] : {std::pair{"office file", &item.officePath},
                                     std::pair{"briefcase copy", &item.briefcasePath}}) {
        switch (TextOf(*path)) {
            case Text::kText:
                break;
            case Text::kBinary:
                std::printf("  no diff: the %s is not text\n", side);
                return true;
            case Text::kUnreadable:
                std::printf("  no diff: the %s cannot be read\n", side);
                return true;
        }
    }
    // diff runs on the host, so both DOS paths are resolved to host paths first.
    const std::optional<platform::ResolvedPath> office = platform::ResolvePath(item.officePath);
    const std::optional<platform::ResolvedPath> copy = platform::ResolvePath(item.briefcasePath);
    if (!office || !copy) {
        std::printf("  no diff: the files cannot be found\n");
        return true;
    }
    std::printf("  diff -u office briefcase:\n");
    // Flushed so the header comes out before the child writes to the same stdout.
    std::fflush(stdout);
    platform::ChildProcess diff(watch);
    const platform::DosError started = diff.Start("diff", {"-u", office->host, copy->host}, true);
    // A missing program gets its own message, apart from other start failures.
    if (started == platform::DosError::kFileNotFound ||
        started == platform::DosError::kPathNotFound) {
        std::printf("  no diff: the diff program is missing (install diffutils)\n");
        return true;
    }
    if (started != platform::DosError::kNone) {
        std::printf("  no diff: the diff program cannot be started\n");
        return true;
    }
    const platform::ChildProcess::WaitResult result = diff.Wait();
    // A quit request while diff runs stops the child, and false makes Settle return kInterrupted.
    if (result.end == platform::ChildProcess::WaitEnd::kQuitRequested) {
        diff.Stop();
        return false;
    }
    // diff exits 0 for equal files and 1 when it printed differences; anything else is a failure.
    if (result.code == 0) {
        std::printf("  the two files hold the same bytes\n");
    } else if (result.code != 1) {
        std::printf("  diff failed (exit status %d)\n", result.code);
    }
    return true;
}

enum class Answer { kSettled, kSkipRest, kInterrupted };

Answer Settle(PlanItem& item, size_t number, size_t total, platform::QuitWatch& watch) {
    const std::vector<Choice> choices = ChoicesFor(item);
    const bool bothSides = item.office && item.briefcase;
    const std::string question = Question(item, choices);
    Show(item, number, total);
    for (;;) {
        std::string line;
        // Without a terminal, or at end of input, this conflict is skipped and so is every later
        // one, as with "q".
        switch (platform::AskOnStandardStreams(question, line, watch)) {
            case platform::TerminalAnswer::kLine:
                break;
            case platform::TerminalAnswer::kQuit:
                return Answer::kInterrupted;
            case platform::TerminalAnswer::kNoTerminal:
            case platform::TerminalAnswer::kEnd:
                item.settlement = Settlement::kSkip;
                return Answer::kSkipRest;
        }
        // Only a single non-space character counts: " B " gives 'b', while "bo" or an empty line
        // gives '\0' and so the help. Only spaces are trimmed.
        const size_t first = line.find_first_not_of(' ');
        const size_t last = line.find_last_not_of(' ');
        const char letter =
            first != std::string::npos && first == last
                ? static_cast<char>(std::tolower(static_cast<unsigned char>(line[first])))
                : '\0';
        for (const Choice& choice : choices) {
            if (choice.letter == letter) {
                item.settlement = choice.settlement;
                return Answer::kSettled;
            }
        }
        // 's' skips just this conflict; 'q' skips it and makes the caller skip the rest.
        if (letter == 's' || letter == 'q') {
            item.settlement = Settlement::kSkip;
            return letter == 's' ? Answer::kSettled : Answer::kSkipRest;
        }
        if (letter == 'd') {
            Show(item, number, total);
            // With one side absent there is nothing to diff, so only the sides are shown again.
            if (bothSides && !Diff(item, watch)) return Answer::kInterrupted;
            continue;
        }
        PrintHelp(choices, bothSides);
    }
}

}  // namespace

bool CanAskAboutConflicts() {
    return platform::StandardStreamsAreTerminals();
}

Asked AskAboutConflicts(kwdll::sync::SyncPlan& plan) {
    size_t total = 0;
    // Counted first so that each prompt can show "conflict N of M".
    for (const PlanItem& item : plan.items) total += Askable(item) ? 1 : 0;
    // With nothing to ask, no QuitWatch is set up.
    if (total == 0) return Asked::kDone;
    // Ctrl-C while asking stops the command before it writes anything.
    platform::QuitWatch watch;
    size_t number = 0;
    bool skipRest = false;
    for (PlanItem& item : plan.items) {
        if (!Askable(item)) continue;
        ++number;
        // Later askable items still advance the count but are set to skip without a prompt.
        if (skipRest) {
            item.settlement = Settlement::kSkip;
            continue;
        }
        switch (Settle(item, number, total, watch)) {
            case Answer::kSettled:
                break;
            case Answer::kSkipRest:
                skipRest = true;
                break;
            case Answer::kInterrupted:
                // Returns at once: the settlements of later items are left as they were.
                return Asked::kInterrupted;
        }
    }
    std::fflush(stdout);
    return Asked::kDone;
}

}  // namespace briefcase_cli
