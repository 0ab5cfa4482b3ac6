// The bootstrap's one message box.
#pragma once

#include <string>

namespace setuprun {

// Writes "caption: text" as one line to standard error and, when DISPLAY is
// set and zenity can be started, also shows the text in a modal error dialog.
void ShowMessageBox(const std::string& text, const std::string& caption);

}  // namespace setuprun
