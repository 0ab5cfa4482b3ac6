// Starting other programs, waiting for them, and the quit requests (an
// interrupt from the terminal, a request to end, a closed terminal) that reach
// this process meanwhile.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_error.h"

namespace platform {

// Makes a file runnable by its owner. kNone or a DOS error.
DosError MakeExecutableForOwner(std::string_view path);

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
    enum class WaitEnd { kExited, kQuitRequested };
    struct WaitResult {
        WaitEnd end = WaitEnd::kExited;
        // Exited: the exit status, or 128 + N when the system ended the child
        // for reason N. QuitRequested: the quit request's number.
        int code = 0;
    };

    explicit ChildProcess(QuitWatch& watch);
    ~ChildProcess();  // a child still running is left running
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts program with argv = [program, arguments...]; searchPath looks a
    // name without '/' up on PATH. kNone on success; a start failure is one of
    // the errors a DOS program start gives (below 32): kFileNotFound,
    // kPathNotFound, kAccessDenied, kNotEnoughMemory, kBadFormat, or
    // kGeneralFailure for any other reason.
    DosError Start(const std::string& program, const std::vector<std::string>& arguments,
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

// How a helper program run by RunHelper ended.
struct HelperResult {
    enum class End : uint8_t {
        kExited,         // status holds its exit status
        kNotRun,         // it could not be started, or did not exit normally
        kQuitRequested,  // a quit request came first (the helper is then ended)
    };
    End end = End::kNotRun;
    int status = 0;
};

// Runs a helper program found on PATH with argv = [name, arguments...] and
// waits for it.
HelperResult RunHelper(const std::string& name, const std::vector<std::string>& arguments,
                       QuitWatch& watch);

}  // namespace platform
