// Holding a briefcase's record as the program's commands do: opened (waiting
// while another command holds it), refused with the reason and the way out
// when it cannot be used, the journal's leftovers of an interrupted command
// removed and told, and the record committed at the end.
#pragma once

#include "kwsync.h"
#include "session.h"

namespace kwsync_api {

// Opens session.record (and, unless read-only, session.journal) for
// session.root; session.error says why not.
kwsync_status OpenRecord(kwsync& session);

// Ends the record's transaction; the next plan opens it again.
kwsync_status CommitRecord(kwsync& session);

}  // namespace kwsync_api
