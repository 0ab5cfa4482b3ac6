/*
 * Shows a modal box with no owner window and turns the button that was pressed into an answer.
 */
#include "platform/message_box.h"

#include "win32.h"

#include "system_text.h"

namespace platform {

MessageBoxAnswer ShowMessageBox(const std::string& text, const std::string& caption,
                                MessageBoxKind kind) {
    const UINT style = kind == MessageBoxKind::kStop ? MB_OK | MB_ICONSTOP  // 0x10
                                                     : MB_OKCANCEL | MB_ICONQUESTION;
    const int answer =
        ::MessageBoxW(nullptr, detail::Wide(text).c_str(), detail::Wide(caption).c_str(), style);
    if (answer == IDOK) return MessageBoxAnswer::kOk;
    if (answer == IDCANCEL) return MessageBoxAnswer::kCancel;
    // Any other return value, including the 0 returned when the box could not be shown, gives
    // kNotShown.
    return MessageBoxAnswer::kNotShown;
}

}  // namespace platform
