// The bootstrap's one message: why it stops.
#pragma once

#include <string>

#include "platform/process.h"

namespace setuprun {

struct Notice {
    std::string message;  // the first line ("Unable to start installer.  DOS error #8208.")
    std::string cause;    // beneath it, in words; may be empty
    // When set, the dialog says this alone instead, as news rather than an
    // error (the user's own choice); standard error still gets both lines.
    std::string dialogText;
};

// Writes "caption: message" and "setuprun: cause" to standard error (control
// characters escaped) and shows the message with the cause beneath it in the
// system's message box (Windows: stop icon and OK) or, without one, when
// DISPLAY is set and zenity can be started, in a modal dialog, which a quit
// request closes.
void ShowNotice(const Notice& notice, const std::string& caption, platform::QuitWatch& watch);

}  // namespace setuprun
