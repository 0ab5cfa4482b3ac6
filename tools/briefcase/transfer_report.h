// Shared by add, return and compare: the line printed for each file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "briefcase/common/status_codes.h"

namespace briefcase_cli {

// "<path>: <words> (status <code>, <export> <value>)" on standard output, or
// for a failure on standard error, followed by the reason when there is one
// (": Permission denied", or " (...)" for a reason in parentheses).
void PrintOutcome(std::string_view path, kwdll::Status status, const char* exportName,
                  uint16_t value, bool failed = false, std::string_view reason = {});

}  // namespace briefcase_cli
