// Fixtures for the bootstrap's tests: a private scratch folder, installer
// archives made byte by byte, and the bootstrap run as a real process.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "support/host_files.h"

namespace setuprun_test {

// A fresh directory removed with everything in it at the end of the test.
using ScratchDir = kwtest::HostScratchDir;

// A one-chunk stored archive of data, written by hand: header, one chunk of
// kind 0, and the check value (the complement of the usual CRC-32).
std::string StoredArchive(std::string_view data);
// Offset of the check value in an archive made by StoredArchive.
size_t CheckValueOffset();
// A one-chunk stored archive of size zero bytes written as a sparse file: only
// the headers take disk space until something reads it.
void WriteZeroArchive(const std::string& path, uint32_t size);

// Sorted names of a directory's entries (empty when it does not exist).
std::vector<std::string> ListDir(const std::string& path);
// Every regular file or link below a directory, as paths relative to it.
std::vector<std::string> ListTree(const std::string& path);

void WriteFile(const std::string& path, std::string_view bytes, bool executable = false);
std::string ReadFile(const std::string& path);
bool Exists(const std::string& path);

// The environment of this process with some variables replaced (value) or
// removed (empty value).
std::vector<std::string> EnvironmentWith(const std::map<std::string, std::string>& changes);

// A program run as a child process with its standard error caught in a file.
// It runs in a session of its own, without a controlling terminal.
class Process {
  public:
    // Standard output and standard error go to outputPath and stderrPath.
    Process(const std::string& program, const std::vector<std::string>& arguments,
            const std::vector<std::string>& environment, const std::string& outputPath,
            const std::string& stderrPath);
    ~Process();  // kills the child if it is still running
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    int Pid() const { return pid_; }
    void Signal(int signal) const;
    // Waits at most timeoutMs; true with the exit status once it has exited
    // normally (exitStatus -1 when it ended by a signal).
    bool WaitFor(int timeoutMs, int& exitStatus);

  private:
    int pid_ = -1;
};

// A program run on a pseudo-terminal of its own, as if started in a terminal
// window: the terminal is its controlling terminal and its standard streams.
class TerminalProcess {
  public:
    TerminalProcess(const std::string& program, const std::vector<std::string>& environment);
    ~TerminalProcess();  // kills the child if it is still running
    TerminalProcess(const TerminalProcess&) = delete;
    TerminalProcess& operator=(const TerminalProcess&) = delete;

    // Reads what the program wrote until text appears after what earlier
    // calls consumed; false after timeoutMs.
    bool ReadUntil(std::string_view text, int timeoutMs);
    void Type(std::string_view keys);
    bool WaitFor(int timeoutMs, int& exitStatus);
    // Everything the program wrote to the terminal so far.
    const std::string& Screen() const { return screen_; }

  private:
    int pid_ = -1;
    int master_ = -1;
    std::string screen_;
    size_t consumed_ = 0;
};

// Polls until the file exists; false after timeoutMs.
bool WaitForFile(const std::string& path, int timeoutMs);

}  // namespace setuprun_test
