/*
 * Returns the running program's full path, doubling the buffer while the name fills it completely,
 * or an empty string when the call fails.
 */
#include "platform/self_path.h"

#include "win32.h"

#include <vector>

#include "system_text.h"

namespace platform {

std::string SelfExecutablePath() {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length =
            ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) return {};
        if (length < buffer.size()) return detail::Narrow(std::wstring_view(buffer.data(), length));
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace platform
