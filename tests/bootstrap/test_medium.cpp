/*
 * Support for the bootstrap tests. It builds one-entry stored archives whose CRC comes from zlib,
 * writes, reads and lists host files, and composes an environment. It runs a program either with
 * its output sent to files (Process) or on a pseudo-terminal (TerminalProcess). Each process
 * object owns one child pid. The destructor kills and reaps that child unless WaitFor has already
 * collected it, since Reaped then sets the pid to -1. TerminalProcess keeps every byte read from
 * the terminal in screen_, and ReadUntil moves consumed_ past each match.
 */
#include "test_medium.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

#include "support/host_files.h"

// Declared for EnvironmentWith, which copies the running process's environment.
extern char** environ;

namespace setuprun_test {

namespace fs = std::filesystem;

namespace {

// Little-endian: 0x0100 is written as byte 0x00 followed by 0x01.
void Put16(std::string& out, uint16_t value) {
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>(value >> 8));
}

// Low half first, so 32-bit values are little-endian too.
void Put32(std::string& out, uint32_t value) {
    Put16(out, static_cast<uint16_t>(value & 0xFFFF));
    Put16(out, static_cast<uint16_t>(value >> 16));
}

// sizeof counts the terminating NUL, hence the "- 1" wherever the name's length is used.
constexpr char kName[] = "PAYLOAD";

// The header and the chunk header of a one-chunk stored archive.
std::string StoredArchiveHead(uint32_t size, uint32_t crc) {
    std::string out = "ARCV";
    Put16(out, 0x0100);
    Put16(out, 0);
    Put32(out, 0);  // flags: stored
    out.push_back(static_cast<char>(sizeof kName - 1));
    out += kName;
    Put32(out, size);
    Put32(out, 0);
    Put32(out, 0x20);                                                 // attributes: archive
    Put32(out, (((40u << 9) | (1u << 5) | 1u) << 16) | (12u << 11));  // 2020-01-01 12:00
    Put32(out, 0);
    Put32(out, 0);
    // The checksum is stored bitwise inverted, at the offset CheckValueOffset returns.
    Put32(out, ~crc);
    Put16(out, 0);
    Put32(out, 0);
    out += "CHNK";
    Put16(out, 0x0100);
    Put16(out, 0);
    Put32(out, 0);  // kind 0: the last chunk
    Put32(out, size);
    // The head ends right where the payload begins; callers append the data or extend the file.
    return out;
}

// Collects the child if it has ended (pid becomes -1): its exit code, or -1
// when a signal ended it.
bool Reaped(pid_t& pid, int& exitStatus) {
    int status = 0;
    // WNOHANG turns this into a poll that returns false at once while the child is still running.
    if (waitpid(pid, &status, WNOHANG) != pid) return false;
    pid = -1;
    // A child ended by a signal reports -1 here, so the caller cannot tell which signal it was.
    exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return true;
}

}  // namespace

std::string StoredArchive(std::string_view data) {
    const auto crc = static_cast<uint32_t>(
        crc32(0L, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
    return StoredArchiveHead(static_cast<uint32_t>(data.size()), crc) + std::string(data);
}

void WriteZeroArchive(const std::string& path, uint32_t size) {
    // A single mebibyte of zeros is reused for each step: for 2.5 MiB the loop feeds 1 MiB, 1 MiB
    // and then 0.5 MiB.
    const std::vector<Bytef> zeros(1u << 20, 0);
    // This call returns zlib's starting value, so the running CRC equals one taken over all size
    // zeros at once.
    uLong crc = crc32(0L, Z_NULL, 0);
    for (uint32_t done = 0; done < size;) {
        const uint32_t n = std::min<uint32_t>(size - done, static_cast<uint32_t>(zeros.size()));
        crc = crc32(crc, zeros.data(), n);
        done += n;
    }
    const std::string head = StoredArchiveHead(size, static_cast<uint32_t>(crc));
    WriteFile(path, head);
    // resize_file fills the added bytes with zeros, so the payload is never held in memory.
    fs::resize_file(path, head.size() + size);
}

// The inverted CRC comes after 13 fixed bytes, the name and six 32-bit fields: 13 + 24 = 37, plus
// 7 for "PAYLOAD" gives 44.
size_t CheckValueOffset() {
    return 37 + sizeof kName - 1;
}

std::vector<std::string> ListDir(const std::string& path) {
    std::vector<std::string> names;
    std::error_code error;
    // With the error_code overload, a missing or unreadable directory yields an empty list instead
    // of throwing.
    for (const auto& entry : fs::directory_iterator(path, error)) {
        names.push_back(entry.path().filename().string());
    }
    // Sorted so tests can compare against a fixed order, whatever order the directory iteration
    // gives.
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> ListTree(const std::string& path) {
    std::vector<std::string> names;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(path, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        // Only entries that are not directories are listed, relative to the root, so empty
        // directories do not show up.
        if (!it->is_directory()) names.push_back(fs::relative(it->path(), path).string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

void WriteFile(const std::string& path, std::string_view bytes, bool executable) {
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) throw std::runtime_error("cannot write " + path);
    }
    if (executable) {
        // Adds owner and group execute bits to whatever mode the file already has.
        fs::permissions(path, fs::perms::owner_exec | fs::perms::group_exec, fs::perm_options::add);
    }
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool Exists(const std::string& path) {
    std::error_code error;
    // symlink_status does not follow links, so a dangling link counts as existing; on an error the
    // result is false instead of an exception.
    return fs::exists(fs::symlink_status(path, error));
}

std::vector<std::string> EnvironmentWith(const std::map<std::string, std::string>& changes) {
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        std::string text(*entry);
        // The name is the text before the first '='.
        std::string name = text.substr(0, text.find('='));
        if (changes.count(name) == 0) environment.push_back(text);
    }
    for (const auto& [name, value] : changes) {
        // Each changed name is dropped from the copy above and added again here, after the others
        // in map order; an empty value leaves it out, so {"HOME", ""} removes HOME.
        if (!value.empty()) environment.push_back(name + "=" + value);
    }
    return environment;
}

Process::Process(const std::string& program, const std::vector<std::string>& arguments,
                 const std::vector<std::string>& environment, const std::string& outputPath,
                 const std::string& stderrPath) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard output and standard error go to files, created with mode 0644 and truncated on each
    // run.
    posix_spawn_file_actions_addopen(&actions, 1, outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& entry : environment) envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // The child starts in a session of its own, apart from the test's controlling terminal.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    // posix_spawn returns an error number rather than setting errno, and it uses the program path
    // as given, with no PATH search.
    int err = posix_spawn(&pid_, program.c_str(), &actions, &attributes, argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (err != 0) throw std::runtime_error("cannot start " + program);
}

Process::~Process() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

void Process::Signal(int signal) const {
    kill(pid_, signal);
}

bool Process::WaitFor(int timeoutMs, int& exitStatus) {
    // Polls every 10 ms; on timeout the child keeps running until the destructor kills it.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (Reaped(pid_, exitStatus)) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

TerminalProcess::TerminalProcess(const std::string& program,
                                 const std::vector<std::string>& environment) {
    std::vector<char*> envp;
    for (const std::string& entry : environment) envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    // The child gets the pseudo-terminal as its controlling terminal and its standard streams; the
    // parent keeps the master side in master_.
    pid_ = forkpty(&master_, nullptr, nullptr, nullptr);
    if (pid_ < 0) throw std::runtime_error("forkpty failed");
    if (pid_ == 0) {
        execve(program.c_str(), argv, envp.data());
        // execve returns only on failure, and WaitFor then sees 127 as the exit status.
        _exit(127);
    }
}

TerminalProcess::~TerminalProcess() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
}

bool TerminalProcess::ReadUntil(std::string_view text, int timeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // The search starts at consumed_, so text matched by an earlier call is not matched again;
        // two identical prompts need two calls.
        const size_t at = screen_.find(text, consumed_);
        if (at != std::string::npos) {
            consumed_ = at + text.size();
            return true;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd ready{master_, POLLIN, 0};
        // A poll that times out or is interrupted loops back, and the next time check then ends
        // the wait.
        if (poll(&ready, 1, static_cast<int>(left.count())) <= 0) continue;
        char buffer[4096];
        const ssize_t n = read(master_, buffer, sizeof buffer);
        if (n <= 0) return false;  // the program closed the terminal
        screen_.append(buffer, static_cast<size_t>(n));
    }
}

void TerminalProcess::Type(std::string_view keys) {
    // A short write counts as failure; nothing is retried.
    if (write(master_, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) {
        throw std::runtime_error("cannot type on the terminal");
    }
}

bool TerminalProcess::WaitFor(int timeoutMs, int& exitStatus) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // Keep the terminal drained so the program never blocks writing to it.
        pollfd ready{master_, POLLIN, 0};
        // A zero timeout reads only what is already waiting, so the 10 ms step keeps its pace.
        if (poll(&ready, 1, 0) > 0) {
            char buffer[4096];
            const ssize_t n = read(master_, buffer, sizeof buffer);
            if (n > 0) screen_.append(buffer, static_cast<size_t>(n));
        }
        if (Reaped(pid_, exitStatus)) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// Relies on Exists, so a dangling link also ends the wait; checks every 10 ms.
bool WaitForFile(const std::string& path, int timeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!Exists(path)) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

}  // namespace setuprun_test
