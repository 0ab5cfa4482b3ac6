// Starting other programs, waiting for them, and the quit requests (an
// interrupt from the terminal, a request to end, a closed terminal) that reach
// this process meanwhile.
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

// Makes a file runnable by its owner. 0 or a DOS error number.
uint16_t MakeExecutableForOwner(std::string_view path);

// Holds the quit requests for the life of the object: instead of ending the
// process they wait until the program asks for them, so it can finish or undo
// what it was doing first. The end of a started child wakes a wait too. One
// watch at a time per process.
class QuitWatch {
  public:
    QuitWatch();
    // Drops quit requests still pending (their outcome has been decided) and
    // lets quit requests act as they did before.
    ~QuitWatch();
    QuitWatch(const QuitWatch&) = delete;
    QuitWatch& operator=(const QuitWatch&) = delete;

    // A nonzero number naming the first quit request received (the same
    // number each time for one kind), 0 while there is none. Never blocks.
    int Requested();

  private:
    friend class ChildProcess;
    struct State;
    std::unique_ptr<State> state_;
};

// One started program. Quit requests reach it as they would have before the
// watch began.
class ChildProcess {
  public:
    enum class WaitEnd { Exited, QuitRequested };
    struct WaitResult {
        WaitEnd end = WaitEnd::Exited;
        // Exited: the exit status, or 128 + N when the system ended the child
        // for reason N. QuitRequested: the quit request's number.
        int code = 0;
    };

    explicit ChildProcess(QuitWatch& watch);
    ~ChildProcess();  // a child still running is left running
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts program with argv = [program, arguments...]; searchPath looks a
    // name without '/' up on PATH. 0 on success, otherwise a start code above.
    uint16_t Start(const std::string& program, const std::vector<std::string>& arguments,
                   bool searchPath = false);

    // Blocks until the child has ended or a quit request arrives (the child is
    // left running). A quit request pending together with the child's end
    // wins. Without a started child it returns Exited with code 0 at once.
    WaitResult Wait();

    // Asks a running child to end and waits for it to be gone.
    void Stop();

  private:
    QuitWatch& watch_;
    int pid_ = -1;
};

// Runs a helper program found on PATH with argv = [name, arguments...] and
// waits for it. Its exit status; kHelperNotRun when it could not be started or
// did not exit normally; kHelperQuit when a quit request came first (the
// helper is then ended).
inline constexpr int kHelperNotRun = -1;
inline constexpr int kHelperQuit = -2;
int RunHelper(const std::string& name, const std::vector<std::string>& arguments, QuitWatch& watch);

}  // namespace platform
