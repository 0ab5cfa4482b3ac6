/*
 * Asks a question on a terminal and reads back one line of answer, either on the controlling
 * terminal opened afresh or on the standard streams. Both paths share Ask, which writes the whole
 * question and then polls the input in short steps, so a quit request seen by the QuitWatch ends
 * the wait with kQuit. A newline or carriage return gives kLine, while end of input or a failed
 * read gives kEnd. Every answer but kLine writes a newline, so later output starts on a fresh
 * line.
 */
#include "platform/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace platform {

namespace {

// How often a wait for the answer looks for a quit request.
constexpr int kQuitPollMs = 100;

// EINTR retries the write, and a write of zero bytes counts as failure, so a stuck descriptor
// cannot loop here forever.
bool WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Writes question to out and reads one line from in, looking for a quit
// request while it waits.
TerminalAnswer Ask(int in, int out, const std::string& question, std::string& line,
                   QuitWatch& watch) {
    line.clear();
    TerminalAnswer answer = TerminalAnswer::kEnd;
    if (WriteAll(out, question)) {
        for (;;) {
            if (watch.Requested() != 0) {
                answer = TerminalAnswer::kQuit;
                break;
            }
            pollfd ready{in, POLLIN, 0};
            // The timeout bounds how long a quit request can go unnoticed; a timeout (n == 0) or
            // an interrupted poll goes back round to check the watch.
            const int n = ::poll(&ready, 1, kQuitPollMs);
            if (n < 0 && errno != EINTR) break;
            if (n <= 0) continue;
            char c = 0;
            const ssize_t got = ::read(in, &c, 1);
            if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            if (got <= 0) break;
            if (c == '\n' || c == '\r') {
                answer = TerminalAnswer::kLine;
                break;
            }
            // Control bytes and DEL are dropped, but bytes above 0x7F pass because of the unsigned
            // cast, so UTF-8 text survives.
            if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) line.push_back(c);
        }
    }
    if (answer != TerminalAnswer::kLine) WriteAll(out, "\n");
    return answer;
}

}  // namespace

TerminalAnswer AskOnTerminal(const std::string& question, std::string& line, QuitWatch& watch) {
    line.clear();
    const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    // kNoTerminal means the process has no terminal to open, and the caller can then fall back to
    // other streams.
    if (fd < 0) return TerminalAnswer::kNoTerminal;
    const TerminalAnswer answer = Ask(fd, fd, question, line, watch);
    ::close(fd);
    return answer;
}

bool StandardStreamsAreTerminals() {
    return ::isatty(STDIN_FILENO) == 1 && ::isatty(STDOUT_FILENO) == 1;
}

TerminalAnswer AskOnStandardStreams(const std::string& question, std::string& line,
                                    QuitWatch& watch) {
    // The question is written with a raw write, so anything still buffered in stdout must go out
    // first or it would appear after the question.
    std::fflush(stdout);
    return Ask(STDIN_FILENO, STDOUT_FILENO, question, line, watch);
}

}  // namespace platform
