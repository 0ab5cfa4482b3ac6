// The bootstrap's one message box.
#pragma once

#include <string>

#include "platform/process.h"

namespace setuprun {

// Writes "caption: text" as one line to standard error (control characters
// escaped) and shows the text in the system's message box (Windows: stop icon
// and OK) or, without one, when DISPLAY is set and zenity can be started, in a
// modal error dialog, which a quit request closes.
void ShowMessageBox(const std::string& text, const std::string& caption,
                    platform::QuitWatch& watch);

}  // namespace setuprun
