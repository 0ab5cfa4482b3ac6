// Outcome: the status of an internal operation with the cause it met.
//
// The exports see only the status (they convert once, as ever: the last
// status and their results are the status's). The cause is what the system
// or the library said at the moment the operation failed, so that a host can
// name it without looking at the files again.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

#include "briefcase/common/status_codes.h"
#include "platform/cause.h"

namespace kwdll {

struct Outcome {
    Status status = Status::kSuccess;
    platform::Cause cause;  // nothing known on success, and for a comparison's result
    // An add whose copy is another file's, whose name differs only in case
    // (the copy it compared with, or the one that kept it from writing): that
    // file's name as its folder lists it. Empty otherwise.
    std::string collidesWith;

    Outcome() = default;
    // A status without a cause: success, a comparison, or a failure whose
    // reason the status says in full.
    Outcome(Status code) noexcept : status(code) {}
    Outcome(Status code, const platform::Cause& why) noexcept : status(code), cause(why) {}

    bool Succeeded() const noexcept { return status == Status::kSuccess; }
    bool operator==(Status code) const noexcept { return status == code; }
};

inline uint16_t StatusCode(const Outcome& outcome) noexcept {
    return StatusCode(outcome.status);
}

// "CopyFailed (10): No space left on device"; for diagnostics and tests.
std::ostream& operator<<(std::ostream& out, const Outcome& outcome);

// A failure with the cause the last failed platform call noted
// (platform::LastCause): taken right after that call.
inline Outcome FailedWith(Status code) noexcept {
    return {code, platform::LastCause()};
}

}  // namespace kwdll
