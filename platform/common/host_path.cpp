// The host's own path text: the styled text in the host's style.
#include "platform/host_path.h"

#include "platform/host_path_text.h"

namespace platform {

// Each function forwards to host_text with kHostStyle, so the style is the one thing that differs
// between systems.
char HostSeparator() noexcept {
    return host_text::Separator(kHostStyle);
}

bool IsAbsoluteHostPath(std::string_view path) noexcept {
    return host_text::IsAbsolute(path, kHostStyle);
}

bool IsHostRoot(std::string_view path) noexcept {
    return host_text::IsRoot(path, kHostStyle);
}

std::string HostJoin(std::string_view directory, std::string_view name) {
    return host_text::Join(directory, name, kHostStyle);
}

std::string HostParent(std::string_view path) {
    return host_text::Parent(path, kHostStyle);
}

std::string HostBaseName(std::string_view path) {
    return host_text::BaseName(path, kHostStyle);
}

// inner must continue outer at a separator; a path equal to outer does not lie below it.
bool HostPathLiesBelow(std::string_view inner, std::string_view outer) noexcept {
    return host_text::LiesBelow(inner, outer, kHostStyle);
}

}  // namespace platform
