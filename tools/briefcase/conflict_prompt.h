// Conflicts settled by a person (sync -i): before anything is written, each
// conflict of the plan is shown with both sides and settled by the answer
// typed on the terminal.
#pragma once

#include "briefcase/sync/sync_plan.h"

namespace briefcase_cli {

// Whether there is a person to ask: standard input and output are terminals.
bool CanAskAboutConflicts();

enum class Asked {
    kDone,
    kInterrupted,  // a quit request (Ctrl-C) came while asking: nothing may be written
};

// Asks about every conflict of plan that an answer can settle, in order, and
// sets its settlement. "q", and the end of input, skip the rest.
Asked AskAboutConflicts(kwdll::sync::SyncPlan& plan);

}  // namespace briefcase_cli
