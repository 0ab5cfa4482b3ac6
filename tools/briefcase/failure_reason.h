// Why a transfer failed, in the system's own words. The library reports a
// status code only, so on a failure the host looks at the files involved and
// names the first cause it finds: "No such file or directory", "Permission
// denied", "No space left on device", "Is a directory", "path longer than 255
// characters", "a case collision with ...". Nothing here runs on success.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "briefcase/status_codes.h"

namespace kwdll {
class Briefcase;
}

namespace briefcase_cli {

// Why a file cannot be read; empty when it reads to its end.
std::string ReadFailureReason(std::string_view dosPath);

// Why a directory cannot be listed (missing, not a directory, unreadable);
// empty when it can.
std::string DirectoryProblem(std::string_view dosPath);

// True when the DOS path names nothing at all (its folder may be missing too).
bool DosPathMissing(std::string_view dosPath);

// "A:\BC (/media/usb/BC)": a DOS path with the host folder it stands for.
std::string WithHostPath(std::string_view dosPath);

// Why a file of `size` bytes cannot be written at a DOS path; empty when no
// cause can be seen.
std::string WriteFailureReason(std::string_view dosPath, uint64_t size);

// "a case collision with NAME" when the briefcase copy an add of the office
// file found or would write is another file's, whose name differs only in
// case; empty otherwise.
std::string CaseCollision(const kwdll::Briefcase& handle, std::string_view officePath);

// The reason for an add of an office file that ended with status; empty when
// the status text says it all (a comparison result) or no cause is seen.
std::string AddFailureReason(const kwdll::Briefcase& handle, std::string_view officePath,
                             kwdll::Status status);

// The same for a return of a briefcase copy. A missing office file behind
// "Destination file is in use" gives "(the office file does not exist;
// --force creates it)", parentheses included.
std::string ReturnFailureReason(const kwdll::Briefcase& handle, std::string_view briefcasePath,
                                kwdll::Status status);

// Why an entry whose host name holds a backslash or a colon has no copy:
// "its name holds ':', which no DOS path can carry; rename it to keep it in
// the briefcase".
std::string UnnamableReason(std::string_view hostName);

}  // namespace briefcase_cli
