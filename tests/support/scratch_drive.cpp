/*
 * Maps a path relative to the scratch folder onto its DOS root or its host root. Either slash in
 * the path becomes that side's separator.
 */
#include "support/scratch_drive.h"

#include "platform/host_path.h"

namespace kwtest {

namespace {

std::string Below(const std::string& root, std::string_view relative, char separator) {
    std::string path = root;
    // Adds a separator only when relative does not start with one, so "IN.TXT" and "/IN.TXT" both
    // give root plus one separator.
    if (!relative.empty() && relative.front() != '/' && relative.front() != '\\') path += separator;
    for (char c : relative) path += (c == '/' || c == '\\') ? separator : c;
    return path;
}

}  // namespace

std::string ScratchDrive::Dos(std::string_view relative) const {
    return Below(dosRoot_, relative, '\\');
}

std::string ScratchDrive::Host(std::string_view relative) const {
    return Below(hostRoot_, relative, platform::HostSeparator());
}

}  // namespace kwtest
