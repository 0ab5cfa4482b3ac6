// Which of two files is newer, by their packed dates and times: the one rule
// the comparison of an office file with its copy and the briefcase host's
// reports share, so that a report never names a different side than the
// library would act on.
#pragma once

#include "platform/packed_date.h"

namespace kwdll {

enum class NewerSide { kFirst, kSecond, kNeither };

// By date, then time (two-second steps); sizes and contents are not looked at.
NewerSide CompareStamps(platform::PackedDateTime first, platform::PackedDateTime second) noexcept;

}  // namespace kwdll
