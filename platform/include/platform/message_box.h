// The system's own message box, where it has one.
#pragma once

#include <string>

namespace platform {

enum class MessageBoxKind {
    kStop,      // a stop icon and OK
    kQuestion,  // a question icon, OK and Cancel
};

enum class MessageBoxAnswer { kNotShown, kOk, kCancel };

// Shows a modal box with no owner window. kNotShown where the system has no
// message box (POSIX) or could not show one; the caller then tells the user
// another way.
MessageBoxAnswer ShowMessageBox(const std::string& text, const std::string& caption,
                                MessageBoxKind kind);

}  // namespace platform
