#include "platform/self_path.h"

#include <unistd.h>

#include <vector>

namespace platform {

std::string SelfExecutablePath() {
    // readlink does not say when it truncated, so grow until the text fits.
    std::vector<char> buffer(256);
    for (;;) {
        ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0) return {};
        if (static_cast<size_t>(length) < buffer.size()) {
            return std::string(buffer.data(), static_cast<size_t>(length));
        }
        if (buffer.size() >= 65536) return {};
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace platform
