// Failures in words. The library hands every failure back with the cause it
// met (kwdll::Outcome, platform::Cause), and these put it into words; nothing
// here looks at a file.
#pragma once

#include <string>
#include <string_view>

#include "briefcase/common/outcome.h"
#include "platform/cause.h"

namespace briefcase_cli {

// The reason for an add that ended with outcome; empty when the status says
// it all. A copy the add found, or was kept from writing over, that is another
// file's in another case names that file: "a case collision with NAME".
std::string AddFailureReason(const kwdll::Outcome& outcome);

// The reason for a return that ended with outcome; a missing office file says
// "(the office file does not exist; --force creates it)", parentheses
// included.
std::string ReturnFailureReason(const kwdll::Outcome& outcome);

// Why a walk left a directory out: the cause it met, or, when the system said
// nothing, "cannot be entered (DOS error N)".
std::string SkippedDirectoryReason(const platform::Cause& cause);

// Why an entry whose host name holds a backslash or a colon has no copy:
// "its name holds ':', which no DOS path can carry; rename it to keep it in
// the briefcase".
std::string UnnamableReason(std::string_view hostName);

// Why a file named like the library's temporary copies has no copy.
inline constexpr const char* kReservedReason =
    "its name is reserved for the briefcase's temporary copies; rename it";

}  // namespace briefcase_cli
