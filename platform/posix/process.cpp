#include "platform/process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "platform/dos_error.h"

extern char** environ;

namespace platform {

namespace {

uint16_t StartCodeFromErrno(int err) {
    switch (err) {
        case ENOENT:
            return kStartFileNotFound;
        case ENOTDIR:
        case ELOOP:
        case ENAMETOOLONG:
            return kStartPathNotFound;
        case EACCES:
        case EPERM:
        case ETXTBSY:
            return kStartAccessDenied;
        case ENOMEM:
            return kStartNotEnoughMemory;
        case ENOEXEC:
            return kStartBadFormat;
        default:
            return kStartFailed;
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

uint16_t MakeExecutableForOwner(std::string_view path) {
    std::string text(path);
    struct stat info {};
    if (stat(text.c_str(), &info) != 0) return DosErrorFromErrno(errno);
    if (chmod(text.c_str(), (info.st_mode & 07777) | S_IXUSR) != 0) return DosErrorFromErrno(errno);
    return 0;
}

struct ChildProcess::State {
    sigset_t previousMask;
    sigset_t watched;  // the quit signals and SIGCHLD
    struct sigaction previousChildAction {};
    pid_t pid = -1;
};

ChildProcess::ChildProcess() : state_(std::make_unique<State>()) {
    state_->watched = QuitSignals();
    sigaddset(&state_->watched, SIGCHLD);
    // An inherited "ignore" for SIGCHLD would reap the child behind our back
    // and never report its end; the default keeps the child for waitpid.
    struct sigaction childAction {};
    childAction.sa_handler = SIG_DFL;
    sigemptyset(&childAction.sa_mask);
    sigaction(SIGCHLD, &childAction, &state_->previousChildAction);
    pthread_sigmask(SIG_BLOCK, &state_->watched, &state_->previousMask);
}

ChildProcess::~ChildProcess() {
    // Drop what is still pending so that restoring the mask cannot end the
    // process with a signal whose outcome was already decided.
    const timespec now{0, 0};
    while (sigtimedwait(&state_->watched, nullptr, &now) > 0) {
    }
    pthread_sigmask(SIG_SETMASK, &state_->previousMask, nullptr);
    sigaction(SIGCHLD, &state_->previousChildAction, nullptr);
}

uint16_t ChildProcess::Start(const std::string& program,
                             const std::vector<std::string>& arguments) {
    if (state_->pid > 0) return kStartFailed;
    posix_spawnattr_t attributes;
    if (posix_spawnattr_init(&attributes) != 0) return kStartNotEnoughMemory;
    posix_spawnattr_setsigmask(&attributes, &state_->previousMask);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
    std::vector<char*> argv = ArgumentVector(program, arguments);
    pid_t pid = -1;
    int err = posix_spawn(&pid, program.c_str(), nullptr, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    if (err != 0) return StartCodeFromErrno(err);
    state_->pid = pid;
    return 0;
}

ChildProcess::WaitEnd ChildProcess::Wait() {
    if (state_->pid <= 0) return WaitEnd::Exited;
    for (;;) {
        int status = 0;
        pid_t ended = waitpid(state_->pid, &status, WNOHANG);
        if (ended == state_->pid || (ended < 0 && errno == ECHILD)) {
            state_->pid = -1;
            return WaitEnd::Exited;
        }
        // SIGCHLD wakes us when the child ends; the timeout only covers a
        // notification lost to some other reaper.
        const timespec limit{1, 0};
        int signal = sigtimedwait(&state_->watched, nullptr, &limit);
        if (IsQuitSignal(signal)) return WaitEnd::QuitRequested;
    }
}

int RunProgramAndWait(const std::string& name, const std::vector<std::string>& arguments) {
    std::vector<char*> argv = ArgumentVector(name, arguments);
    pid_t pid = -1;
    if (posix_spawnp(&pid, name.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace platform
