// Shared by add, return and compare: full DOS paths from file arguments and
// the line printed for each file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "briefcase/status_codes.h"

namespace briefcase_cli {

// A file argument as a full DOS path: host paths are mapped (a relative name
// without a backslash, such as notes.txt or docs/a.txt, is a host path below
// the working folder), and a DOS path without a drive (WORK\A.TXT, \A.TXT) is
// completed with the current drive and its directory. nullopt (after a
// message) when a path lies on no mapped drive.
std::optional<std::string> FullDosPath(std::string_view argument);

// Every argument through FullDosPath; nullopt when any one fails, so that
// nothing runs on half-understood input.
std::optional<std::vector<std::string>> FullDosPaths(const std::vector<std::string>& arguments);

// "<path>: <words> (status <code>, <export> <value>)" on standard output, or
// for a failure on standard error, followed by the reason when there is one
// (": Permission denied", or " (...)" for a reason in parentheses).
void PrintOutcome(std::string_view path, kwdll::Status status, const char* exportName,
                  uint16_t value, bool failed = false, std::string_view reason = {});

}  // namespace briefcase_cli
