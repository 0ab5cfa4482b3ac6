/*
 * Reports a Notice on standard error first, then in the system message box, and falls back to a
 * zenity dialog only when the box cannot be shown and DISPLAY is non-empty.
 */
#include "message_box.h"

#include <cstdio>
#include <cstdlib>

#include "bootstrap/printable_text.h"
#include "platform/message_box.h"

namespace setuprun {

void ShowNotice(const Notice& notice, const std::string& caption, platform::QuitWatch& watch) {
    std::fprintf(stderr, "%s: %s\n", caption.c_str(),
                 bootstrap::PrintableText(notice.message).c_str());
    if (!notice.cause.empty())
        std::fprintf(stderr, "setuprun: %s\n", bootstrap::PrintableText(notice.cause).c_str());
    std::fflush(stderr);

    const bool news = !notice.dialogText.empty();
    // With dialogText set, the cause appears only on standard error; dialog text is not escaped.
    std::string text = news ? notice.dialogText : notice.message;
    if (!news && !notice.cause.empty()) text += "\n" + notice.cause;
    if (platform::ShowMessageBox(text, caption, platform::MessageBoxKind::kStop) !=
        platform::MessageBoxAnswer::kNotShown)
        return;
    const char* display = std::getenv("DISPLAY");
    // An empty DISPLAY counts as none, so zenity is not tried.
    if (display == nullptr || *display == '\0') return;
    // --no-markup: a path may hold '&' or '<', which zenity would take as markup.
    platform::RunHelper(
        "zenity",
        {news ? "--info" : "--error", "--no-markup", "--title=" + caption, "--text=" + text},
        watch);
}

}  // namespace setuprun
