// The lists of the host's status report that compare copies with their
// office files, from one walk: the changed list (as ListChangedFiles gives
// it, reconciliation.h) and, for every office directory the briefcase holds
// copies from, the hidden entries, the entries no DOS path can name and the
// reserved names of both sides. (What a sync would find beside them, new
// files and folders and deletions, is the sync plan's: sync/sync_plan.h.)
//
// Each briefcase directory and each of its office directories is listed once,
// so a file costs one stat and one attribute read on each side; only copies
// whose stamps agree with their office file's are read, in full. The changed
// list comes in the order its own walk would give it. The current directory (and
// drive) is made current again at the end; the exported operations and the
// last status are untouched.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "briefcase/common/briefcase_handle.h"
#include "briefcase/common/file_stamp.h"

namespace kwdll {

class FolderListings;

// A copy that differs from its office file. officePath is the one
// ListChangedFiles gives (the office directory and the copy's name).
struct ChangedCopy {
    std::string officePath;
    FileStamp copy;
    FileStamp office;  // the office file it was compared with
};

// A hidden entry: dot names, hidden or system entries, which every comparison
// leaves out (for one of the briefcase, the name it has there).
struct SurveyedEntry {
    std::string officePath;
    FileStamp stamp;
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
    std::vector<SurveyedEntry> hidden;
    std::vector<UnnamableEntry> unnamable;
    std::vector<ReservedEntry> reserved;
    // With keepListings: every folder of either side the walk read, for the
    // sync plan of the same report (sync::PlanOptions::listings), so that
    // the plan reads none of them again.
    std::shared_ptr<const FolderListings> listings;
};

// Directories that cannot be entered or read, or whose path would exceed 255
// characters, are left out with everything below them and passed to the
// progress observer, as the list walks do. Empty lists for an invalid handle.
StatusLists CollectStatusLists(Briefcase& handle, bool keepListings = false);

}  // namespace kwdll
