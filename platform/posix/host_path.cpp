// Host paths on POSIX where the system is asked: the working directory that
// a relative path starts from. The text alone is in common/host_path.cpp.
#include "platform/host_path.h"

#include <unistd.h>

#include <algorithm>
#include <climits>

#include "lexical_path.h"
#include "platform/dos_text.h"

namespace platform {

std::string HostFullForm(std::string_view path) {
    std::string text;
    if (path.empty() || !IsSeparator(path.front())) {
        char cwd[PATH_MAX];
        if (::getcwd(cwd, sizeof cwd) != nullptr) text = cwd;
        text += '/';
    }
    text.append(path);

    std::string components;
    detail::WalkComponents(text, components);
    std::replace(components.begin(), components.end(), '\\', '/');
    return "/" + components;
}

std::string HostPathInUtf8(std::string_view path) {
    return std::string(path);
}

}  // namespace platform
