/*
 * Runs a test body in a forked child whose file-size cap stands in for a full disk, and lists
 * unfinished replacement files left in a folder. The child's exit code carries body's result back
 * to the parent.
 */
#include "transfer_fixture.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

#include "platform/replacement.h"

namespace transfer_test {

int RunWithFileSizeLimit(uint64_t limit, const std::function<int()>& body) {
    const pid_t child = ::fork();
    if (child < 0) return -1;
    if (child == 0) {
        // With SIGXFSZ ignored, a write past the cap fails with EFBIG instead of killing the
        // child.
        std::signal(SIGXFSZ, SIG_IGN);
        const struct rlimit cap = {static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
        // Exit code 200 marks a cap that could not be set. Body's result is masked to its low
        // eight bits, the only part an exit code carries.
        if (::setrlimit(RLIMIT_FSIZE, &cap) != 0) ::_exit(200);
        ::_exit(body() & 0xFF);
    }
    int status = 0;
    // A failed wait, or a child ended by a signal, gives -1.
    if (::waitpid(child, &status, 0) != child) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<std::string> Leftovers(const std::string& hostFolder) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(hostFolder, error)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(platform::kReplacementPrefix)) names.push_back(name);
    }
    return names;
}

}  // namespace transfer_test
