// Finding the next volume of a multi-volume archive: beside the first one, or
// on a disk the user is asked to insert.
#pragma once

#include <cstdint>
#include <string>

#include "platform/process.h"

namespace setuprun {

enum class NextVolume {
    kBeside,      // path now names the volume file beside the first one
    kInserted,    // the user inserted the disk: read the same path again
    kCancelled,   // the user cancelled
    kNoWayToAsk,  // no file beside and neither terminal nor display to ask on
    kQuit,        // a quit request came while asking
};

// number: the volume wanted (2 for the first change). path: the first
// volume's path on entry; replaced by the volume beside it when there is one.
// An answer given while path does not yet hold a continuation volume (the
// first disk is still in) is met with the question again.
NextVolume FindNextVolume(std::string& path, uint32_t number, platform::QuitWatch& watch);

}  // namespace setuprun
