/*
 * Finds the next volume of a multi-volume archive: first a file named after the first volume with
 * ".N" appended, otherwise by asking the user to insert the disk, in the system message box, a
 * zenity question or on the terminal, in that order. An answer of yes is checked by reading the
 * first volume's path for a chunk header. FindNextVolume loops until a continuation is seen, the
 * user cancels, no way to ask remains, or a quit request arrives; the QuitWatch goes to every
 * helper so a quit can end the wait.
 */
#include "volume_prompt.h"

#include <cstdlib>
#include <cstring>

#include "bootstrap/dos_file.h"
#include "bootstrap/path_helpers.h"
#include "bootstrap/printable_text.h"
#include "platform/message_box.h"
#include "platform/terminal.h"
#include "setup_sequence.h"

namespace setuprun {

namespace {

// Whether a regular file can be opened at path (read only, never waiting).
bool Openable(const std::string& path) {
    // Only whether the open succeeds matters; a handle that opened is closed at once.
    const bootstrap::DosResult<bootstrap::DosHandle> opened = bootstrap::DosOpen(path.c_str(), 0);
    if (!opened.Ok()) return false;
    bootstrap::DosClose(opened.value);
    return true;
}

// Whether path holds a continuation volume: it starts with a chunk header.
// The first volume, still in the drive, starts with the archive header.
bool HoldsContinuation(const std::string& path) {
    const bootstrap::DosResult<bootstrap::DosHandle> opened = bootstrap::DosOpen(path.c_str(), 0);
    if (!opened.Ok()) return false;
    // Zero-filled so that a short read never compares leftover bytes.
    char magic[4] = {};
    const bootstrap::DosResult<uint16_t> got =
        bootstrap::DosRead(opened.value, magic, sizeof magic);
    bootstrap::DosClose(opened.value);
    // A file shorter than four bytes or a failed read counts as no continuation.
    return got.Ok() && got.value == sizeof magic && std::memcmp(magic, "CHNK", sizeof magic) == 0;
}

enum class Asked { kYes, kNo, kNotAsked, kQuit };

Asked AskInDialog(const std::string& text, platform::QuitWatch& watch) {
    switch (platform::ShowMessageBox(text, kCaption, platform::MessageBoxKind::kQuestion)) {
        case platform::MessageBoxAnswer::kOk:
            return Asked::kYes;
        case platform::MessageBoxAnswer::kCancel:
            return Asked::kNo;
        case platform::MessageBoxAnswer::kNotShown:
            break;  // no box of the system's own: a dialog helper, if there is one
    }
    const char* display = std::getenv("DISPLAY");
    // Without DISPLAY, or with it empty, zenity is not tried and the caller moves on to the
    // terminal.
    if (display == nullptr || *display == '\0') return Asked::kNotAsked;
    const platform::HelperResult answer =
        platform::RunHelper("zenity",
                            {"--question", "--no-markup", std::string("--title=") + kCaption,
                             "--text=" + text, "--ok-label=OK", "--cancel-label=Cancel"},
                            watch);
    switch (answer.end) {
        case platform::HelperResult::End::kExited:
            // Status 0 means OK and 1 means Cancel; any other status falls through to kNotAsked
            // and so to the terminal.
            if (answer.status == 0) return Asked::kYes;
            if (answer.status == 1) return Asked::kNo;
            break;
        case platform::HelperResult::End::kQuitRequested:
            return Asked::kQuit;
        case platform::HelperResult::End::kNotRun:
            break;
    }
    return Asked::kNotAsked;  // no zenity, or it failed: try the terminal
}

Asked AskOnTerminal(const std::string& text, platform::QuitWatch& watch) {
    std::string line;
    const std::string question = std::string(kCaption) + ": " + bootstrap::PrintableText(text) +
                                 "\nPress Enter when it is in, or type q and Enter to cancel: ";
    switch (platform::AskOnTerminal(question, line, watch)) {
        case platform::TerminalAnswer::kNoTerminal:
            return Asked::kNotAsked;
        case platform::TerminalAnswer::kQuit:
            return Asked::kQuit;
        // An end of input counts as cancelling, not as a missing terminal.
        case platform::TerminalAnswer::kEnd:
            return Asked::kNo;
        case platform::TerminalAnswer::kLine:
            break;
    }
    // Only a first character q or Q cancels: "quit" cancels, while an empty line or "yes" means
    // the disk is in.
    const bool cancel = !line.empty() && (line[0] == 'q' || line[0] == 'Q');
    return cancel ? Asked::kNo : Asked::kYes;
}

}  // namespace

NextVolume FindNextVolume(std::string& path, uint32_t number, platform::QuitWatch& watch) {
    // arcv writes the continuation volumes beside the first: ARCHIVE.2, ...
    const std::string beside = path + "." + std::to_string(number);
    if (Openable(beside)) {
        path = beside;
        return NextVolume::kBeside;
    }
    // path itself is left unchanged, since the inserted disk is read at the same path.
    const std::string name(path.substr(bootstrap::FileNamePart(path)));
    const std::string request = "Please insert disk " + std::to_string(number) + " of " + name +
                                " so that it can be read at " + path + ".";
    std::string text = request;
    for (;;) {
        // Each round tries the dialog first; only when it cannot ask is the terminal tried, and
        // only when both fail is there no way to ask.
        Asked asked = AskInDialog(text, watch);
        if (asked == Asked::kNotAsked) asked = AskOnTerminal(text, watch);
        switch (asked) {
            case Asked::kYes:
                // Answered before the disk was in (or with the wrong one): ask again.
                if (HoldsContinuation(path)) return NextVolume::kInserted;
                // The text is rebuilt from request every time, so repeated wrong answers do not
                // stack prefixes.
                text = "That is not disk " + std::to_string(number) + ". " + request;
                continue;
            case Asked::kNo:
                return NextVolume::kCancelled;
            case Asked::kQuit:
                return NextVolume::kQuit;
            case Asked::kNotAsked:
                return NextVolume::kNoWayToAsk;
        }
    }
}

}  // namespace setuprun
