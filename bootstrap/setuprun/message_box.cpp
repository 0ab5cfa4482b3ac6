#include "message_box.h"

#include <cstdio>
#include <cstdlib>

#include "bootstrap/printable_text.h"
#include "platform/message_box.h"

namespace setuprun {

void ShowMessageBox(const std::string& text, const std::string& caption,
                    platform::QuitWatch& watch) {
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), bootstrap::PrintableText(text).c_str());
    std::fflush(stderr);
    if (platform::ShowMessageBox(text, caption, platform::MessageBoxKind::kStop) !=
        platform::MessageBoxAnswer::kNotShown)
        return;
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') return;
    // --no-markup: a path may hold '&' or '<', which zenity would take as markup.
    platform::RunHelper("zenity",
                        {"--error", "--no-markup", "--title=" + caption, "--text=" + text}, watch);
}

}  // namespace setuprun
