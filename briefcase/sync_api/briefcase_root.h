// The root a host hands to kwsync_open, as the DOS root the engine works on:
// a DOS root ("A:\BC") as it is, or a host folder ("/media/usb/BC") whose
// parent gets a drive letter (the one mapped to it, else the first free one),
// as the briefcase program does with its root argument.
#pragma once

#include <string>
#include <string_view>

#include "kwsync.h"

namespace kwsync_api {

struct RootFound {
    kwsync_status status = KWSYNC_OK;
    std::string dosRoot;  // "A:\BC" when found
    std::string reason;   // otherwise why not, in words
};

RootFound FindBriefcaseRoot(std::string_view argument);

}  // namespace kwsync_api
