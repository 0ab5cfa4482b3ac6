// The system's reason for a failure, in the words a user knows from the
// everyday tools ("Permission denied", "No space left on device").
#pragma once

#include <string>

#include "platform/dos_error.h"

namespace briefcase_cli {

// Empty for kNone.
std::string CauseText(platform::DosError cause);

}  // namespace briefcase_cli
