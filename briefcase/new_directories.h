// Office subdirectories new since the copies were made: with no briefcase
// counterpart, and dated after the briefcase directory last changed (its date
// moves whenever a copy is made in it). Private to the status walk.
#pragma once

#include <string>
#include <unordered_set>
#include <vector>

#include "briefcase/briefcase_handle.h"
#include "briefcase/status_lists.h"
#include "platform/directory.h"

namespace kwdll {

// briefcaseDirectories: the case-folded names of the briefcase directory's
// subdirectories; ownStamp its date.
void AddNewDirectories(const std::string& office, platform::PackedDateTime ownStamp,
                       const std::unordered_set<std::string>& briefcaseDirectories,
                       const std::vector<platform::FindEntry>& officeEntries,
                       std::vector<SurveyedEntry>& out);

// The same for the office directories between a drive's root and the covered
// ones (the folder given to add-tree, say): their copies are all deeper, but a
// new subdirectory there is new in the tree all the same. covered: the office
// directories holding copies, in walk order.
void FindNewIntermediateDirectories(const Briefcase& handle,
                                    const std::vector<std::string>& covered,
                                    std::vector<SurveyedEntry>& out);

}  // namespace kwdll
