// The walk shared by the tree operations: depth first through the
// subdirectories of a directory, each subdirectory's subtree before the
// subdirectory itself, in the order the directory search returns them.
//
// Only entries whose attribute byte is exactly 0x10 are descended into, and
// never one reached through a symbolic link (a link to a file is a file). A
// directory that cannot be made current or searched is skipped with everything
// below it, and so is one whose path would exceed 255 characters: searching on
// from the wrong directory would mix up two trees. Each skip below the top is
// passed to the progress observer (OnSkippedDirectory), when one is set, and
// so is each entry of a directory read, the top's too, that no DOS path can
// name (OnUnnamableEntry) or that is named like the library's temporary copies
// (OnReservedEntry).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/directory.h"

namespace kwdll {

enum class WalkStep {
    kGoOn,        // carry on with the next directory
    kStopParent,  // handle no more subdirectories of this directory's parent
    kAbort,       // end the whole walk (an allocation failed)
};

// Called for each directory below the top, after its subtree, with that
// directory current. files holds its plain files (no directory, hidden or
// system bit) that match the pattern, in search order; the visitor may take
// them.
using DirectoryVisitor =
    std::function<WalkStep(const std::string& directory, std::vector<platform::FindEntry>& files)>;

// Walks below top (whose own files are not visited). pattern applies to the
// subdirectories descended into and to the files handed to the visitor.
// kAbort when a visitor aborted, else kGoOn.
// Asked before a subdirectory is entered; false skips it and its subtree.
using DirectoryGate = std::function<bool(const std::string& directory)>;

// detail: kNamesAndKinds for visitors that use no file's stamp or size.
WalkStep WalkBelow(std::string_view top, std::string_view pattern, const DirectoryVisitor& visit,
                   platform::SearchDetail detail = platform::SearchDetail::kFull,
                   const DirectoryGate* gate = nullptr);

// "D\NAME" (one backslash), or an empty text when it would exceed 255
// characters.
std::string JoinPath(std::string_view directory, std::string_view name);

}  // namespace kwdll
