// Questions on the console, for a program started from one.
#include "platform/terminal.h"

#include <cstdio>

#include "win32.h"

#include "system_text.h"

namespace platform {

namespace {

// Writes question to output and reads one line from input, looking for a
// quit request while it waits. Ctrl-Z is the console's end of input.
TerminalAnswer Ask(HANDLE input, HANDLE output, const std::string& question, std::string& line,
                   QuitWatch& watch) {
    const std::wstring wide = detail::Wide(question);
    DWORD written = 0;
    ::WriteConsoleW(output, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
    // Stays kEnd when a read fails or Ctrl-Z (0x1A) arrives.
    TerminalAnswer answer = TerminalAnswer::kEnd;
    std::wstring typed;
    for (;;) {
        // Checked on every pass, so a quit request wins even over input that is already waiting.
        if (watch.Requested() != 0) {
            answer = TerminalAnswer::kQuit;
            break;
        }
        // The 200 ms wait bounds how long a quit request goes unnoticed while nothing is typed.
        if (::WaitForSingleObject(input, 200) != WAIT_OBJECT_0) continue;
        wchar_t c = 0;
        DWORD got = 0;
        if (!::ReadConsoleW(input, &c, 1, &got, nullptr) || got == 0 || c == 0x1A) break;
        // Only '\n' ends the line. The '\r' before it is dropped below as a control character
        // (0x0D < 0x20).
        if (c == L'\n') {
            answer = TerminalAnswer::kLine;
            break;
        }
        if (c >= 0x20 && c != 0x7F) typed += c;
    }
    // line receives what was typed even for kQuit or kEnd.
    line = detail::Narrow(typed);
    return answer;
}

bool IsConsole(HANDLE handle) {
    DWORD mode = 0;
    // GetConsoleMode succeeds only on console handles, so redirected or missing standard handles
    // count as no terminal.
    return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
           ::GetConsoleMode(handle, &mode) != 0;
}

}  // namespace

TerminalAnswer AskOnTerminal(const std::string& question, std::string& line, QuitWatch& watch) {
    line.clear();
    // CONIN$ and CONOUT$ reach the process's console even when the standard streams are
    // redirected. Without a console the open fails and kNoTerminal is returned. If output then
    // fails, input is closed first.
    const HANDLE input = ::CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                                       nullptr, OPEN_EXISTING, 0, nullptr);
    if (input == INVALID_HANDLE_VALUE) return TerminalAnswer::kNoTerminal;
    const HANDLE output = ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_WRITE,
                                        nullptr, OPEN_EXISTING, 0, nullptr);
    if (output == INVALID_HANDLE_VALUE) {
        ::CloseHandle(input);
        return TerminalAnswer::kNoTerminal;
    }
    const TerminalAnswer answer = Ask(input, output, question, line, watch);
    ::CloseHandle(output);
    ::CloseHandle(input);
    return answer;
}

bool StandardStreamsAreTerminals() {
    return IsConsole(::GetStdHandle(STD_INPUT_HANDLE)) &&
           IsConsole(::GetStdHandle(STD_OUTPUT_HANDLE));
}

TerminalAnswer AskOnStandardStreams(const std::string& question, std::string& line,
                                    QuitWatch& watch) {
    line.clear();
    const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
    const HANDLE output = ::GetStdHandle(STD_OUTPUT_HANDLE);
    if (!IsConsole(input) || !IsConsole(output)) return TerminalAnswer::kNoTerminal;
    // Flushes C stdio output so it appears before the question, which WriteConsoleW writes past
    // the stdio buffer.
    std::fflush(stdout);
    return Ask(input, output, question, line, watch);
}

}  // namespace platform
