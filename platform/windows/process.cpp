// Starting programs and waiting for them while the message queue is served.
// A WM_QUIT message plays the part of SIGTERM on POSIX (15), Ctrl+C that of
// SIGINT (2), Ctrl+Break or closing the console that of SIGHUP (1).
#include "platform/process.h"

#include "win32.h"

#include <map>

#include "platform/dos_error.h"
#include "system_text.h"

namespace platform {

namespace {

constexpr int kQuitMessage = 15;
constexpr int kInterrupt = 2;
constexpr int kHangUp = 1;

// Set by the console handler (another thread); read by the watch.
volatile LONG g_consoleQuit = 0;
HANDLE g_consoleEvent = nullptr;

BOOL WINAPI OnConsoleEvent(DWORD event) {
    const LONG quit = event == CTRL_C_EVENT ? kInterrupt : kHangUp;
    ::InterlockedCompareExchange(&g_consoleQuit, quit, 0);
    if (g_consoleEvent != nullptr) ::SetEvent(g_consoleEvent);
    // Closing the console ends the process once this returns; the others wait.
    return TRUE;
}

// One argument as the C runtime splits a command line: whole when it holds a
// blank or a quote. A switch keeps its name before the quotes
// (/I:"C:\Setup disk\SETUP.INF"), where installers look for it.
std::wstring Quoted(const std::wstring& argument) {
    if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos)
        return argument;
    size_t start = 0;
    if (argument.size() > 1 && argument[0] == L'/') {
        const size_t colon = argument.find(L':');
        if (colon != std::wstring::npos && argument.find_first_of(L" \t\"") > colon)
            start = colon + 1;
    }
    std::wstring out = argument.substr(0, start) + L'"';
    size_t backslashes = 0;
    for (size_t i = start; i < argument.size(); ++i) {
        const wchar_t c = argument[i];
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, L'\\');
    out += L'"';
    return out;
}

DosError StartCode(DWORD error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
            return DosError::kFileNotFound;
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME:
        case ERROR_DIRECTORY:
            return DosError::kPathNotFound;
        case ERROR_ACCESS_DENIED:
            return DosError::kAccessDenied;
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY:
            return DosError::kNotEnoughMemory;
        case ERROR_BAD_EXE_FORMAT:
        case ERROR_EXE_MACHINE_TYPE_MISMATCH:
        case ERROR_BAD_FORMAT:
            return DosError::kBadFormat;
        default:
            return DosError::kGeneralFailure;
    }
}

}  // namespace

struct QuitWatch::State {
    int requested = 0;
    HANDLE consoleEvent = nullptr;
    std::map<int, HANDLE> children;  // started and not yet reaped, by process id

    // Serves the queue: every message but WM_QUIT is dispatched as usual.
    int Poll() {
        if (requested == 0) requested = static_cast<int>(g_consoleQuit);
        MSG message;
        while (requested == 0 && ::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                requested = kQuitMessage;
                break;
            }
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
        return requested;
    }
};

QuitWatch::QuitWatch() : state_(std::make_unique<State>()) {
    state_->consoleEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    g_consoleEvent = state_->consoleEvent;
    g_consoleQuit = 0;
    ::SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

QuitWatch::~QuitWatch() {
    ::SetConsoleCtrlHandler(OnConsoleEvent, FALSE);
    g_consoleEvent = nullptr;
    g_consoleQuit = 0;
    for (auto& [id, process] : state_->children) ::CloseHandle(process);
    if (state_->consoleEvent != nullptr) ::CloseHandle(state_->consoleEvent);
}

int QuitWatch::Requested() {
    return state_->Poll();
}

DosError MakeExecutableForOwner(std::string_view) {
    return DosError::kNone;  // Windows runs a program by its format, not by a permission bit.
}

ChildProcess::ChildProcess(QuitWatch& watch) : watch_(watch) {}

ChildProcess::~ChildProcess() {
    const auto found = watch_.state_->children.find(pid_);
    if (found == watch_.state_->children.end()) return;
    ::CloseHandle(found->second);
    watch_.state_->children.erase(found);
}

DosError ChildProcess::Start(const std::string& program, const std::vector<std::string>& arguments,
                             bool searchPath) {
    // One child per object: a second start would leave the first beyond Wait and Stop.
    if (pid_ > 0) return DosError::kGeneralFailure;
    const std::wstring wideProgram = detail::Wide(program);
    std::wstring commandLine = Quoted(wideProgram);
    for (const std::string& argument : arguments)
        commandLine += L' ' + Quoted(detail::Wide(argument));
    const bool bare = program.find_first_of("\\/:") == std::string::npos;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION started{};
    if (!::CreateProcessW(searchPath && bare ? nullptr : wideProgram.c_str(), commandLine.data(),
                          nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started)) {
        return StartCode(::GetLastError());
    }
    ::CloseHandle(started.hThread);
    pid_ = static_cast<int>(started.dwProcessId);
    watch_.state_->children[pid_] = started.hProcess;
    return DosError::kNone;
}

ChildProcess::WaitResult ChildProcess::Wait() {
    const auto found = watch_.state_->children.find(pid_);
    if (found == watch_.state_->children.end()) return {WaitEnd::kExited, 0};
    const HANDLE handles[] = {found->second, watch_.state_->consoleEvent};
    for (;;) {
        if (const int quit = watch_.state_->Poll(); quit != 0)
            return {WaitEnd::kQuitRequested, quit};
        const DWORD woke = ::MsgWaitForMultipleObjects(2, handles, FALSE, INFINITE, QS_ALLINPUT);
        if (const int quit = watch_.state_->Poll(); quit != 0)
            return {WaitEnd::kQuitRequested, quit};
        if (woke == WAIT_OBJECT_0 || woke == WAIT_FAILED) break;
    }
    DWORD code = 0;
    ::GetExitCodeProcess(found->second, &code);
    ::CloseHandle(found->second);
    watch_.state_->children.erase(found);
    pid_ = -1;
    return {WaitEnd::kExited, static_cast<int>(code)};
}

void ChildProcess::Stop() {
    const auto found = watch_.state_->children.find(pid_);
    if (found == watch_.state_->children.end()) return;
    ::TerminateProcess(found->second, 1);
    ::WaitForSingleObject(found->second, INFINITE);
    ::CloseHandle(found->second);
    watch_.state_->children.erase(found);
    pid_ = -1;
}

HelperResult RunHelper(const std::string& name, const std::vector<std::string>& arguments,
                       QuitWatch& watch) {
    ChildProcess child(watch);
    if (child.Start(name, arguments, true) != DosError::kNone) return {};
    const ChildProcess::WaitResult end = child.Wait();
    if (end.end == ChildProcess::WaitEnd::kQuitRequested) {
        child.Stop();
        return {HelperResult::End::kQuitRequested, end.code};
    }
    return {HelperResult::End::kExited, end.code};
}

}  // namespace platform
