#include "platform/message_box.h"

namespace platform {

// POSIX has no message box of its own; callers fall back to a dialog helper
// or the terminal.
MessageBoxAnswer ShowMessageBox(const std::string&, const std::string&, MessageBoxKind) {
    return MessageBoxAnswer::kNotShown;
}

}  // namespace platform
