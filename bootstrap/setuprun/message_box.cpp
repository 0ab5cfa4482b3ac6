#include "message_box.h"

#include <cstdio>
#include <cstdlib>

#include "platform/process.h"

namespace setuprun {

void ShowMessageBox(const std::string& text, const std::string& caption) {
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    std::fflush(stderr);
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') return;
    // --no-markup: a path may hold '&' or '<', which zenity would take as markup.
    platform::RunProgramAndWait("zenity",
                                {"--error", "--no-markup", "--title=" + caption, "--text=" + text});
}

}  // namespace setuprun
