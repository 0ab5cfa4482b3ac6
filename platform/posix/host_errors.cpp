#include "host_errors.h"

#include <sys/stat.h>

#include <cerrno>

#include "errno_mapping.h"
#include "platform/dos_error.h"

namespace platform::detail {

uint16_t MissingEntryError(const std::string& hostPath) {
    const size_t slash = hostPath.find_last_of('/');
    const std::string parent =
        (slash == std::string::npos || slash == 0) ? std::string("/") : hostPath.substr(0, slash);
    struct stat st {};
    if (::stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return kDosFileNotFound;
    return kDosPathNotFound;
}

uint16_t HostCallError(int err, const std::string& hostPath) {
    if (err == ENOENT || err == ENOTDIR) return MissingEntryError(hostPath);
    return DosErrorFromErrno(err);
}

}  // namespace platform::detail
