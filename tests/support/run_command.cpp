/*
 * Runs child programs for the tests and keeps what they print. The one-argument RunCommand goes
 * through popen. The other RunCommand and RunProgram both go through Collect, which starts the
 * program with posix_spawn, reads its output from one or two pipes, and passes it an environment
 * that MergedEnvironment builds. Collect reads with poll until every pipe closes or a deadline
 * passes, then reaps the child and records its exit code or signal.
 */
#include "support/run_command.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

extern char** environ;

namespace kwtest {

CommandOutcome RunCommand(const std::string& command) {
    CommandOutcome outcome;
    // popen leaves standard input and standard error as this process's. If popen fails, the
    // default outcome is returned with exitCode -1.
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return outcome;
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        outcome.output.append(buffer, got);
    }
    const int status = pclose(pipe);
    // A program ended by a signal reports -1, the same as the field's default.
    outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

namespace {

double Now() {
    timespec now{};
    // The monotonic clock keeps the deadline steady if the wall clock is changed.
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Keeps each inherited entry whose name no extra entry redefines, then appends every extra. For
// example PATH=/bin and HOME=/h with the extra HOME=/x gives PATH=/bin, HOME=/x.
std::vector<std::string> MergedEnvironment(const std::vector<std::string>& extra) {
    std::vector<std::string> merged;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        const std::string name = text.substr(0, text.find('='));
        bool replaced = false;
        for (const std::string& mine : extra) replaced = replaced || mine.starts_with(name + "=");
        if (!replaced) merged.push_back(text);
    }
    merged.insert(merged.end(), extra.begin(), extra.end());
    return merged;
}

// Runs ARGV with ENVIRONMENT added; standard error joins standard output
// unless APART, when it is collected into outcome.errors.
CommandOutcome Collect(const std::vector<std::string>& argv,
                       const std::vector<std::string>& environment, double seconds, bool apart) {
    CommandOutcome outcome;
    if (argv.empty()) return outcome;
    int out[2];
    // O_CLOEXEC keeps the pipe ends out of the child, except the ones dup2 places on 1 and 2,
    // which lose the flag.
    if (pipe2(out, O_CLOEXEC) != 0) return outcome;
    int err[2] = {-1, -1};
    if (apart && pipe2(err, O_CLOEXEC) != 0) {
        close(out[0]);
        close(out[1]);
        return outcome;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, apart ? err[1] : out[1], 2);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    const std::vector<std::string> merged = MergedEnvironment(environment);
    std::vector<char*> env;
    for (const std::string& entry : merged) env.push_back(const_cast<char*>(entry.c_str()));
    env.push_back(nullptr);
    pid_t pid = -1;
    // args[0] is used as a path and is not searched for in PATH. posix_spawn returns an error
    // number instead of setting errno.
    const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write ends must be closed here, or the reads below would never see end of file.
    close(out[1]);
    if (apart) close(err[1]);
    if (spawned != 0) {
        close(out[0]);
        if (apart) close(err[0]);
        outcome.output = std::string("cannot start ") + argv[0] + ": " + std::strerror(spawned);
        return outcome;
    }

    // Both pipes are read until each closes, so that a full one never stalls the program.
    pollfd streams[2] = {{out[0], POLLIN, 0}, {apart ? err[0] : -1, POLLIN, 0}};
    std::string* sinks[2] = {&outcome.output, &outcome.errors};
    int open = apart ? 2 : 1;
    // A deadline of 0 means there is none, and poll then waits without limit.
    const double deadline = seconds > 0 ? Now() + seconds : 0;
    while (open > 0) {
        int wait = -1;
        if (deadline > 0) {
            const double left = deadline - Now();
            if (left <= 0) {
                kill(pid, SIGKILL);
                outcome.timedOut = true;
                break;
            }
            // The extra millisecond stops the truncated wait from reaching 0 and spinning just
            // before the deadline.
            wait = static_cast<int>(left * 1000) + 1;
        }
        const int ready = poll(streams, 2, wait);
        // Stops on a poll error other than an interrupted call. EINTR and a timeout both loop back
        // to recheck the deadline.
        if (ready < 0 && errno != EINTR) break;
        if (ready <= 0) continue;
        for (int i = 0; i < 2; ++i) {
            if (streams[i].fd < 0 || streams[i].revents == 0) continue;
            char buffer[4096];
            const ssize_t got = read(streams[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                sinks[i]->append(buffer, static_cast<size_t>(got));
            } else if (got == 0 || errno != EINTR) {
                close(streams[i].fd);
                streams[i].fd = -1;
                --open;
            }
        }
    }
    // After a kill or a poll error, some pipes can still be open.
    for (const pollfd& stream : streams) {
        if (stream.fd >= 0) close(stream.fd);
    }
    int status = 0;
    // Retries only when interrupted. After a timeout this reaps the killed child, so signal is set
    // to SIGKILL.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) outcome.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) outcome.signal = WTERMSIG(status);
    return outcome;
}

}  // namespace

CommandOutcome RunProgram(const std::vector<std::string>& argv,
                          const std::vector<std::string>& environment, double seconds) {
    return Collect(argv, environment, seconds, false);
}

CommandOutcome RunCommand(const std::string& command, StandardError errors) {
    // Passes no extra environment and no deadline.
    return Collect({"/bin/sh", "-c", command}, {}, 0, errors == StandardError::kApart);
}

bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

bool Contains(const CommandOutcome& outcome, std::string_view part) {
    return Contains(outcome.output, part);
}

}  // namespace kwtest
