#include "bootstrap/launch.h"

namespace bootstrap {

LaunchResult LaunchAndWait(const std::string& program, const std::string& argument,
                           platform::QuitWatch& watch) {
    // A failure to add the execute bit shows up as the start failure it causes.
    platform::MakeExecutableForOwner(program);
    platform::ChildProcess child(watch);
    if (const platform::DosError started = child.Start(program, {argument});
        started != platform::DosError::kNone) {
        return {static_cast<int16_t>(platform::DosErrorNumber(started)), 0};
    }
    const platform::ChildProcess::WaitResult end = child.Wait();
    if (end.end == platform::ChildProcess::WaitEnd::QuitRequested) {
        return {kLaunchQuitRequested, end.code};
    }
    return {0, end.code};
}

}  // namespace bootstrap
