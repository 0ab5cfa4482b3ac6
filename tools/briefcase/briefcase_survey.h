// What status shows beyond the library's two lists, for every office
// directory the briefcase holds copies from: copies whose office file is gone,
// office subdirectories made since the briefcase directory last changed (so
// new since its copies were made), and hidden entries (dot names, hidden or
// system files), which the walks leave out on both sides.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/packed_date.h"

namespace kwdll {
class Briefcase;
}

namespace briefcase_cli {

struct SurveyEntry {
    // Office path: the office directory and the entry's name (for a hidden
    // entry of the briefcase, the name it has there).
    std::string officePath;
    platform::PackedDateTime stamp;
    uint64_t size = 0;
    bool inBriefcase = false;  // hidden entries: which side holds it
};

struct Survey {
    std::vector<SurveyEntry> gone;            // copies (their stamp and size)
    std::vector<SurveyEntry> newDirectories;  // office subdirectories
    std::vector<SurveyEntry> hidden;
};

// Walks the briefcase once (the library's inventory) and lists each office
// directory and its briefcase directory once. New subdirectories are also
// looked for in the directories between a drive's root and those (such as the
// folder given to add-tree). The current directory is kept.
Survey SurveyBriefcase(kwdll::Briefcase& handle);

}  // namespace briefcase_cli
