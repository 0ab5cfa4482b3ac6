/*
 * Gives the setuprun tests their tools: scratch folders, single-chunk stored archives, folder
 * listings, file reading and writing, environment lists and child processes. ScratchDir makes a
 * unique folder with mkdtemp and removes it, with everything inside, on destruction. Process runs
 * a program through posix_spawn with standard output and standard error sent to files. WaitFor
 * polls until the child ends or a deadline passes, and the destructor kills and reaps any child
 * WaitFor did not reap. StoredArchive and CheckValueOffset share one fixed header layout, so the
 * offset must change whenever the header's fields do.
 */
#include "test_medium.h"

#include <fcntl.h>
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

// The process's own environment, which EnvironmentWith copies from.
extern char** environ;

namespace setuprun_test {

namespace fs = std::filesystem;

ScratchDir::ScratchDir() {
    std::string pattern = (fs::temp_directory_path() / "setuprun-test-XXXXXX").string();
    // mkdtemp rewrites the trailing XXXXXX in place, so it needs a writable, NUL-terminated buffer
    // rather than the string's own storage.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = buffer.data();
}

ScratchDir::~ScratchDir() {
    std::error_code ignored;
    // The error_code overload keeps the destructor from throwing when removal fails.
    fs::remove_all(path_, ignored);
}

namespace {

// Little-endian: the low byte comes first, so 0x0100 is written as 0x00, 0x01.
void Put16(std::string& out, uint16_t value) {
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>(value >> 8));
}

void Put32(std::string& out, uint32_t value) {
    Put16(out, static_cast<uint16_t>(value & 0xFFFF));
    Put16(out, static_cast<uint16_t>(value >> 16));
}

constexpr char kName[] = "PAYLOAD";

}  // namespace

// The header is followed by one final chunk that holds the data uncompressed; the check value is
// the complement of zlib's CRC-32 of the data.
std::string StoredArchive(std::string_view data) {
    uint32_t crc = static_cast<uint32_t>(
        crc32(0L, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
    std::string out = "ARCV";
    Put16(out, 0x0100);
    Put16(out, 0);
    Put32(out, 0);  // flags: stored
    out.push_back(static_cast<char>(sizeof kName - 1));
    out += kName;
    Put32(out, static_cast<uint32_t>(data.size()));
    Put32(out, 0);
    Put32(out, 0x20);                                                 // attributes: archive
    Put32(out, (((40u << 9) | (1u << 5) | 1u) << 16) | (12u << 11));  // 2020-01-01 12:00
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, ~crc);
    Put16(out, 0);
    Put32(out, 0);
    out += "CHNK";
    Put16(out, 0x0100);
    Put16(out, 0);
    // Chunk kind 0 marks this as the last chunk, so the archive ends after this chunk's data.
    Put32(out, 0);  // kind 0: the last chunk
    Put32(out, static_cast<uint32_t>(data.size()));
    out.append(data);
    return out;
}

size_t CheckValueOffset() {
    // Header fields before the check value add up to 37 bytes plus the name; with the 7-byte
    // PAYLOAD name that is 44, the check value's low byte.
    return 37 + sizeof kName - 1;
}

std::vector<std::string> ListDir(const std::string& path) {
    std::vector<std::string> names;
    std::error_code error;
    // The error_code overload makes a missing folder give an empty list, not an exception.
    for (const auto& entry : fs::directory_iterator(path, error)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> ListTree(const std::string& path) {
    std::vector<std::string> names;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(path, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        // Only files are listed, as paths relative to the root, so an empty folder leaves nothing
        // in the result.
        if (!it->is_directory()) names.push_back(fs::relative(it->path(), path).string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

void WriteFile(const std::string& path, std::string_view bytes, bool executable) {
    {
        // The stream is closed at the end of this block, before the permissions change.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) throw std::runtime_error("cannot write " + path);
    }
    if (executable) {
        // Adds execute bits for owner and group to the permissions the file already has.
        fs::permissions(path, fs::perms::owner_exec | fs::perms::group_exec, fs::perm_options::add);
    }
}

std::string ReadFile(const std::string& path) {
    // A file that cannot be opened gives an empty string, which callers treat the same as an empty
    // file.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool Exists(const std::string& path) {
    std::error_code error;
    // symlink_status makes a dangling symlink count as existing.
    return fs::exists(fs::symlink_status(path, error));
}

std::vector<std::string> EnvironmentWith(const std::map<std::string, std::string>& changes) {
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        std::string text(*entry);
        std::string name = text.substr(0, text.find('='));
        // Every variable named in the changes map is dropped here, and only those with a non-empty
        // value are added back below, so an empty value removes it; for example DISPLAY set to ""
        // leaves no DISPLAY at all.
        if (changes.count(name) == 0) environment.push_back(text);
    }
    for (const auto& [name, value] : changes) {
        if (!value.empty()) environment.push_back(name + "=" + value);
    }
    return environment;
}

Process::Process(const std::string& program, const std::vector<std::string>& arguments,
                 const std::vector<std::string>& environment, const std::string& outputPath,
                 const std::string& stderrPath) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptors 1 and 2 are opened, truncating, in the child only; the test's own output is
    // untouched.
    posix_spawn_file_actions_addopen(&actions, 1, outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    // The program path doubles as argv[0]; the const_casts only fit posix_spawn's signature, and
    // the strings outlive the call.
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& entry : environment) envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);
    // posix_spawn, not posix_spawnp, so the program must be given as a path and is not searched
    // for on PATH.
    int err = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (err != 0) throw std::runtime_error("cannot start " + program);
}

Process::~Process() {
    if (pid_ > 0) {
        // Only reached for a child WaitFor has not reaped; it is killed and reaped so no zombie or
        // stray process outlives the object.
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

void Process::Signal(int signal) const {
    kill(pid_, signal);
}

bool Process::WaitFor(int timeoutMs, int& exitStatus) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        int status = 0;
        pid_t ended = waitpid(pid_, &status, WNOHANG);
        if (ended == pid_) {
            pid_ = -1;
            // A child ended by a signal reports -1, not 128 plus the signal.
            exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            return true;
        }
        // On timeout pid_ is kept, so the destructor still kills and reaps the child.
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

bool WaitForFile(const std::string& path, int timeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // Polls every 10 ms; a dangling symlink already counts, because Exists checks the link itself.
    while (!Exists(path)) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

}  // namespace setuprun_test
