// Programs and quit requests on POSIX: posix_spawn, waitpid, and SIGINT,
// SIGTERM and SIGHUP as the quit requests (a request's number is its signal
// number), held in the signal mask; SIGCHLD is held too, so a child's end
// wakes a wait. A child starts with the mask from before the watch; Stop
// sends SIGTERM.
#include "platform/process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "errno_mapping.h"
#include "platform/dos_error.h"

extern char** environ;

namespace platform {

namespace {

DosError StartCodeFromErrno(int err) {
    switch (err) {
        case ENOENT:
            return DosError::kFileNotFound;
        case ENOTDIR:
        case ELOOP:
        case ENAMETOOLONG:
            return DosError::kPathNotFound;
        case EACCES:
        case EPERM:
        case ETXTBSY:
            return DosError::kAccessDenied;
        case ENOMEM:
            return DosError::kNotEnoughMemory;
        case ENOEXEC:
            return DosError::kBadFormat;
        default:
            return DosError::kGeneralFailure;
    }
}

std::vector<char*> ArgumentVector(const std::string& program,
                                  const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 2);
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    return argv;
}

sigset_t QuitSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    return set;
}

bool IsQuitSignal(int signal) {
    return signal == SIGINT || signal == SIGTERM || signal == SIGHUP;
}

}  // namespace

DosError MakeExecutableForOwner(std::string_view path) {
    std::string text(path);
    struct stat info {};
    if (stat(text.c_str(), &info) != 0) return DosErrorFromErrno(errno);
    if (chmod(text.c_str(), (info.st_mode & 07777) | S_IXUSR) != 0) return DosErrorFromErrno(errno);
    return DosError::kNone;
}

struct QuitWatch::State {
    sigset_t quit;
    sigset_t watched;  // the quit signals and SIGCHLD
    sigset_t previousMask;
    struct sigaction previousChildAction {};
    int requested = 0;

    // Takes one held signal, waiting up to timeoutMs (0: only what is pending).
    int Take(int timeoutMs) {
        const timespec limit{timeoutMs / 1000, static_cast<long>(timeoutMs % 1000) * 1000000L};
        int signal;
        do {
            signal = sigtimedwait(&watched, nullptr, &limit);
        } while (signal < 0 && errno == EINTR);
        if (IsQuitSignal(signal) && requested == 0) requested = signal;
        return signal;
    }

    // A quit request already taken or pending, without touching SIGCHLD.
    int Poll() {
        if (requested != 0) return requested;
        const timespec now{0, 0};
        const int signal = sigtimedwait(&quit, nullptr, &now);
        if (IsQuitSignal(signal)) requested = signal;
        return requested;
    }
};

QuitWatch::QuitWatch() : state_(std::make_unique<State>()) {
    state_->quit = QuitSignals();
    state_->watched = state_->quit;
    sigaddset(&state_->watched, SIGCHLD);
    // An inherited "ignore" for SIGCHLD would reap children behind our back
    // and never report their end; the default keeps them for waitpid.
    struct sigaction childAction {};
    childAction.sa_handler = SIG_DFL;
    sigemptyset(&childAction.sa_mask);
    sigaction(SIGCHLD, &childAction, &state_->previousChildAction);
    pthread_sigmask(SIG_BLOCK, &state_->watched, &state_->previousMask);
}

QuitWatch::~QuitWatch() {
    const timespec now{0, 0};
    while (sigtimedwait(&state_->watched, nullptr, &now) > 0) {
    }
    pthread_sigmask(SIG_SETMASK, &state_->previousMask, nullptr);
    sigaction(SIGCHLD, &state_->previousChildAction, nullptr);
}

int QuitWatch::Requested() {
    return state_->Poll();
}

ChildProcess::ChildProcess(QuitWatch& watch) : watch_(watch) {}

ChildProcess::~ChildProcess() = default;

DosError ChildProcess::Start(const std::string& program, const std::vector<std::string>& arguments,
                             bool searchPath) {
    if (pid_ > 0) return DosError::kGeneralFailure;
    posix_spawnattr_t attributes;
    if (posix_spawnattr_init(&attributes) != 0) return DosError::kNotEnoughMemory;
    posix_spawnattr_setsigmask(&attributes, &watch_.state_->previousMask);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
    std::vector<char*> argv = ArgumentVector(program, arguments);
    pid_t pid = -1;
    const int err =
        searchPath ? posix_spawnp(&pid, program.c_str(), nullptr, &attributes, argv.data(), environ)
                   : posix_spawn(&pid, program.c_str(), nullptr, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    if (err != 0) return StartCodeFromErrno(err);
    pid_ = pid;
    return DosError::kNone;
}

ChildProcess::WaitResult ChildProcess::Wait() {
    if (pid_ <= 0) return {};
    for (;;) {
        // Tested before the child's end, so a request that came with it wins.
        if (const int quit = watch_.Requested(); quit != 0) {
            return {WaitEnd::kQuitRequested, quit};
        }
        int status = 0;
        const pid_t ended = waitpid(pid_, &status, WNOHANG);
        if (ended == pid_ || (ended < 0 && errno == ECHILD)) {
            pid_ = -1;
            if (ended < 0) return {};
            if (WIFSIGNALED(status)) return {WaitEnd::kExited, 128 + WTERMSIG(status)};
            return {WaitEnd::kExited, WIFEXITED(status) ? WEXITSTATUS(status) : 0};
        }
        // SIGCHLD wakes us when the child ends; the timeout only covers a
        // notification taken by some other wait.
        watch_.state_->Take(1000);
    }
}

void ChildProcess::Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
}

HelperResult RunHelper(const std::string& name, const std::vector<std::string>& arguments,
                       QuitWatch& watch) {
    ChildProcess helper(watch);
    if (helper.Start(name, arguments, /*searchPath=*/true) != DosError::kNone) return {};
    const ChildProcess::WaitResult result = helper.Wait();
    if (result.end == ChildProcess::WaitEnd::kQuitRequested) {
        helper.Stop();
        return {HelperResult::End::kQuitRequested, result.code};
    }
    // 128 + N: a signal ended it.
    if (result.code >= 128) return {};
    return {HelperResult::End::kExited, result.code};
}

}  // namespace platform
