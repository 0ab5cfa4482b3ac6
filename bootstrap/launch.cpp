#include "bootstrap/launch.h"

#include "platform/process.h"

namespace bootstrap {

int16_t LaunchAndWait(const std::string& program, const std::string& argument) {
    // The quit signals are held from here on, so one that arrives while the
    // program starts still counts. A failure to add the execute bit shows up
    // as the start failure it causes.
    platform::ChildProcess child;
    platform::MakeExecutableForOwner(program);
    uint16_t started = child.Start(program, {argument});
    if (started != 0) return static_cast<int16_t>(started);
    return child.Wait() == platform::ChildProcess::WaitEnd::Exited ? 0 : kLaunchQuitRequested;
}

}  // namespace bootstrap
