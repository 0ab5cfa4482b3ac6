#include "bootstrap/launch.h"

namespace bootstrap {

LaunchResult LaunchAndWait(const std::string& program, const std::string& argument,
                           platform::QuitWatch& watch) {
    // A failure to add the execute bit shows up as the start failure it causes.
    platform::MakeExecutableForOwner(program);
    platform::ChildProcess child(watch);
    if (const platform::DosError started = child.Start(program, {argument});
        started != platform::DosError::kNone) {
        return {LaunchResult::End::kNotStarted, started, 0};
    }
    const platform::ChildProcess::WaitResult end = child.Wait();
    if (end.end == platform::ChildProcess::WaitEnd::kQuitRequested) {
        return {LaunchResult::End::kQuitRequested, platform::DosError::kNone, end.code};
    }
    return {LaunchResult::End::kExited, platform::DosError::kNone, end.code};
}

}  // namespace bootstrap
