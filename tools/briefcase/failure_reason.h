// Failures in words. The library hands every failed transfer back with the
// cause it met (kwdll::Outcome), and these put it into words; what is looked
// at here besides is only looked up, never opened for writing, and a file is
// opened only as the library opens it (never waiting on a FIFO).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "briefcase/outcome.h"
#include "briefcase/status_codes.h"

namespace kwdll {
class Briefcase;
}

namespace briefcase_cli {

// Why a file cannot be read, for the comparison, which reports no cause of
// its own: opened as the library opens files (a FIFO is refused at once, not
// waited on) and read to its end; empty when it reads whole.
std::string ReadFailureReason(std::string_view dosPath);

// Why a directory cannot be listed (missing, not a directory, unreadable);
// empty when it can.
std::string DirectoryProblem(std::string_view dosPath);

// True when the DOS path names nothing at all (its folder may be missing too).
bool DosPathMissing(std::string_view dosPath);

// "A:\BC (/media/usb/BC)": a DOS path with the host folder it stands for.
std::string WithHostPath(std::string_view dosPath);

// "a case collision with NAME" when the briefcase copy an add of the office
// file found or would write is another file's, whose name differs only in
// case; empty otherwise.
std::string CaseCollision(const kwdll::Briefcase& handle, std::string_view officePath);

// The reason for an add or a return that ended with outcome, from the cause
// the library gave; empty when the status says it all. A copy an add found
// under another case that is another file's names that file ("a case
// collision with NAME"); a return whose office file is missing says
// "(the office file does not exist; --force creates it)", parentheses
// included.
std::string AddFailureReason(const kwdll::Briefcase& handle, std::string_view officePath,
                             const kwdll::Outcome& outcome);
std::string ReturnFailureReason(const kwdll::Outcome& outcome);

// Why an entry whose host name holds a backslash or a colon has no copy:
// "its name holds ':', which no DOS path can carry; rename it to keep it in
// the briefcase".
std::string UnnamableReason(std::string_view hostName);

// Why a file named like the library's temporary copies has no copy.
inline constexpr const char* kReservedReason =
    "its name is reserved for the briefcase's temporary copies; rename it";

}  // namespace briefcase_cli
