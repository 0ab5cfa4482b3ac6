// Questions on the console, for a program started from one.
#include "platform/terminal.h"

#include "win32.h"

#include "system_text.h"

namespace platform {

TerminalAnswer AskOnTerminal(const std::string& question, std::string& line, QuitWatch& watch) {
    line.clear();
    const HANDLE input = ::CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                                       nullptr, OPEN_EXISTING, 0, nullptr);
    if (input == INVALID_HANDLE_VALUE) return TerminalAnswer::kNoTerminal;
    const HANDLE output = ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_WRITE,
                                        nullptr, OPEN_EXISTING, 0, nullptr);
    if (output == INVALID_HANDLE_VALUE) {
        ::CloseHandle(input);
        return TerminalAnswer::kNoTerminal;
    }
    const std::wstring wide = detail::Wide(question);
    DWORD written = 0;
    ::WriteConsoleW(output, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
    TerminalAnswer answer = TerminalAnswer::kEnd;
    std::wstring typed;
    for (;;) {
        if (watch.Requested() != 0) {
            answer = TerminalAnswer::kQuit;
            break;
        }
        if (::WaitForSingleObject(input, 200) != WAIT_OBJECT_0) continue;
        wchar_t c = 0;
        DWORD got = 0;
        if (!::ReadConsoleW(input, &c, 1, &got, nullptr) || got == 0) break;
        if (c == L'\n') {
            answer = TerminalAnswer::kLine;
            break;
        }
        if (c >= 0x20 && c != 0x7F) typed += c;
    }
    ::CloseHandle(output);
    ::CloseHandle(input);
    line = detail::Narrow(typed);
    return answer;
}

}  // namespace platform
