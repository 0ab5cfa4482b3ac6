// Starting other programs and waiting for them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Start failures, below 32 like the codes a DOS program start gives.
inline constexpr uint16_t kStartFileNotFound = 2;
inline constexpr uint16_t kStartPathNotFound = 3;
inline constexpr uint16_t kStartAccessDenied = 5;
inline constexpr uint16_t kStartNotEnoughMemory = 8;
inline constexpr uint16_t kStartBadFormat = 11;
inline constexpr uint16_t kStartFailed = 31;

// Adds the owner's execute permission to a file. 0 or a DOS error number.
uint16_t MakeExecutableForOwner(std::string_view path);

// One started program, with the quit requests that reach this process watched
// for while it runs.
//
// From construction to destruction SIGINT, SIGTERM and SIGHUP are held for the
// watch instead of ending this process, so a request that arrives while the
// child starts is not lost. The child gets the signal mask this process had
// before. Requests still pending at destruction are dropped: by then the
// outcome has been decided.
class ChildProcess {
  public:
    enum class WaitEnd { Exited, QuitRequested };

    ChildProcess();
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts program (a path; PATH is not searched) with argv = [program,
    // arguments...]. 0 on success, otherwise one of the start codes above.
    uint16_t Start(const std::string& program, const std::vector<std::string>& arguments);

    // Blocks until the started child has ended (Exited) or SIGINT, SIGTERM or
    // SIGHUP has reached this process (QuitRequested; the child is left
    // running). Without a started child it returns Exited at once.
    WaitEnd Wait();

  private:
    struct State;
    std::unique_ptr<State> state_;
};

// Runs a program found on PATH with argv = [name, arguments...] and waits for
// its end. The exit status, or -1 when it could not be started or did not exit
// normally.
int RunProgramAndWait(const std::string& name, const std::vector<std::string>& arguments);

}  // namespace platform
