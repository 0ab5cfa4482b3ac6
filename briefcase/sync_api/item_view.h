// A planned item as the C header shows it: the engine's enums as the
// header's, its texts borrowed from the plan (valid until the next plan).
#pragma once

#include <cstddef>

#include "kwsync.h"
#include "session.h"

namespace kwsync_api {

void FillItem(const kwsync& session, size_t index, kwsync_item_info& out);

}  // namespace kwsync_api
