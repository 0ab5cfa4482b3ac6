// Private temporary folders: mode 0700 directories under $TMPDIR, or /tmp
// when that is unset or empty.
#include "platform/temp_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "errno_mapping.h"
#include "platform/dos_error.h"

namespace platform {

std::string TempFolderRoot() {
    const char* root = std::getenv("TMPDIR");
    if (root == nullptr || *root == '\0') return "/tmp";
    std::string text(root);
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

uint16_t CreatePrivateTempFile(std::string_view prefix, std::string& path) {
    path.clear();
    std::string pattern = TempFolderRoot() + "/setuprun-XXXXXX";
    std::vector<char> directory(pattern.begin(), pattern.end());
    directory.push_back('\0');
    // mkdtemp makes the directory with mode 0700 and fails on any existing name.
    if (mkdtemp(directory.data()) == nullptr) return DosErrorFromErrno(errno);
    std::string folder(directory.data());

    // The folder is new and ours, so the first name is normally free; the loop
    // only guards against a name made meanwhile by another process of ours.
    unsigned seed = static_cast<unsigned>(getpid()) ^ static_cast<unsigned>(std::time(nullptr));
    int lastError = 0;
    for (unsigned attempt = 0; attempt < 0x10000; ++attempt) {
        char name[16];
        std::snprintf(name, sizeof name, "%04X.TMP", (seed + attempt) & 0xFFFFu);
        std::string candidate = folder + "/" + std::string(prefix) + name;
        int fd =
            open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            close(fd);
            path = candidate;
            return 0;
        }
        lastError = errno;
        if (lastError != EEXIST) break;
    }
    rmdir(folder.c_str());
    return DosErrorFromErrno(lastError);
}

bool RemoveTempDirectoryIfEmpty(std::string_view path) {
    std::string text(path);
    size_t slash = text.find_last_of('/');
    if (slash == std::string::npos || slash == 0) return false;
    text.resize(slash);
    // rmdir refuses a directory that still holds anything.
    return rmdir(text.c_str()) == 0;
}

}  // namespace platform
