// Everything the host's status report shows, from one walk: the changed list
// and the missing list (as ListChangedFiles and ListMissingFiles give them,
// reconciliation.h) and, for every office directory the briefcase holds
// copies from, the copies whose office file is gone, the office
// subdirectories new since the copies were made, and the hidden entries and
// the entries no DOS path can name of both sides.
//
// Each briefcase directory and each of its office directories is listed once,
// so a file costs one stat and one attribute read on each side; only copies
// whose stamps agree with their office file's are read, in full. Each list
// comes in the order its own walk would give it. The current directory (and
// drive) is made current again at the end; the exported operations and the
// last status are untouched.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "briefcase/briefcase_handle.h"

namespace kwdll {

struct SideStamp {
    uint16_t date = 0;
    uint16_t time = 0;
    uint64_t size = 0;
};

// A copy that differs from its office file. officePath is the one
// ListChangedFiles gives (the office directory and the copy's name).
struct ChangedCopy {
    std::string officePath;
    SideStamp copy;
    SideStamp office;  // the office file it was compared with
};

// An office file without a copy, with its stamp.
struct OfficeOnlyFile {
    std::string officePath;
    SideStamp office;
};

// A copy whose office file is gone (its stamp), an office subdirectory new
// since the copies were made (its date), or a hidden entry: dot names, hidden
// or system entries, which every comparison leaves out (for one of the
// briefcase, the name it has there; no stamp).
struct SurveyedEntry {
    std::string officePath;
    SideStamp stamp;
    bool inBriefcase = false;
};

// An entry of either side that no DOS path can name (its host name holds a
// backslash or a colon), so it has no copy and no other list can hold it. The
// name is kept apart from its office directory: it may hold a backslash.
struct UnnamableEntry {
    std::string officeDirectory;
    std::string hostName;
    bool inBriefcase = false;
};

// A user's file named like the library's temporary copies (~KW12345.TMP):
// no walk takes it, so it has no copy; listed so that it is not lost from view.
using ReservedEntry = UnnamableEntry;

struct StatusLists {
    std::vector<ChangedCopy> changed;
    std::vector<OfficeOnlyFile> missing;
    std::vector<SurveyedEntry> gone;
    std::vector<SurveyedEntry> newDirectories;
    std::vector<SurveyedEntry> hidden;
    std::vector<UnnamableEntry> unnamable;
    std::vector<ReservedEntry> reserved;
};

// Directories that cannot be entered or read, or whose path would exceed 255
// characters, are left out with everything below them and passed to the
// progress observer, as the list walks do. New subdirectories are also looked
// for in the office directories between a drive's root and the ones holding
// copies (such as the folder given to add-tree). Empty lists for an invalid
// handle.
StatusLists CollectStatusLists(Briefcase& handle);

}  // namespace kwdll
