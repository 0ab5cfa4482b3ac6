#include "support/fat_image.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <utility>
#include <vector>

#include "support/host_files.h"

extern char** environ;

namespace kwtest {

namespace {

// The first executable of that name on PATH or in the system folders (mkfs.vfat
// lives in sbin, which an ordinary user's PATH may leave out).
std::string FindProgram(const char* name) {
    std::string folders;
    if (const char* path = std::getenv("PATH"); path != nullptr) folders = path;
    folders += ":/usr/sbin:/sbin:/usr/bin:/bin";
    size_t start = 0;
    while (start <= folders.size()) {
        size_t end = folders.find(':', start);
        if (end == std::string::npos) end = folders.size();
        const std::string folder = folders.substr(start, end - start);
        if (!folder.empty()) {
            const std::string candidate = folder + "/" + name;
            if (::access(candidate.c_str(), X_OK) == 0) return candidate;
        }
        start = end + 1;
    }
    return {};
}

// Runs a program with its output going to logPath (never to a pipe: fusefat
// leaves a daemon behind that would hold a pipe open). The exit code, or -1.
int RunLogged(const std::vector<std::string>& argv, const std::string& logPath) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                     0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Tail(const std::string& path) {
    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (text.size() > 400) text = text.substr(text.size() - 400);
    return text;
}

bool IsMountPoint(const std::string& path) {
    struct stat self {};
    struct stat parent {};
    return ::stat(path.c_str(), &self) == 0 && ::stat((path + "/..").c_str(), &parent) == 0 &&
           self.st_dev != parent.st_dev;
}

// Whether any process has the file open: fusefat goes on writing the image
// (its FAT, the dirty bit) for a moment after the unmount returned.
bool OpenByAnyProcess(const std::string& path) {
    std::error_code error;
    for (const auto& process : std::filesystem::directory_iterator("/proc", error)) {
        const std::string pid = process.path().filename().string();
        if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
        std::error_code unreadable;
        for (const auto& fd :
             std::filesystem::directory_iterator(process.path() / "fd", unreadable)) {
            std::error_code gone;
            if (std::filesystem::read_symlink(fd.path(), gone) == path) return true;
        }
    }
    return false;
}

}  // namespace

const char* FatTypeName(FatType type) {
    return type == FatType::kFat16 ? "FAT16" : "FAT32";
}

std::string FatImage::Unavailable() {
    const int fuse = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
    if (fuse < 0) {
        return std::string("FAT tests skipped: /dev/fuse cannot be opened (") +
               std::strerror(errno) + ")";
    }
    ::close(fuse);
    for (const char* tool : {"mkfs.vfat", "fusefat", "fusermount"}) {
        if (FindProgram(tool).empty())
            return std::string("FAT tests skipped: ") + tool +
                   " not found (scripts/install-deps installs it)";
    }
    return {};
}

FatImage::FatImage(FatType type, unsigned megabytes, std::string mountPoint)
    : mountPoint_(std::move(mountPoint)) {
    const char* tmp = std::getenv("TMPDIR");
    std::string templ = (tmp != nullptr && *tmp == '/') ? tmp : "/tmp";
    templ += "/kwfat-XXXXXX";
    std::vector<char> buffer(templ.begin(), templ.end());
    buffer.push_back('\0');
    if (::mkdtemp(buffer.data()) == nullptr) {
        ADD_FAILURE() << "mkdtemp failed for " << templ;
        return;
    }
    base_ = buffer.data();
    image_ = base_ + "/stick.img";
    const std::string log = base_ + "/tools.log";

    // A sparse image: only what mkfs and the tests write takes room.
    { std::ofstream create(image_, std::ios::binary); }
    if (::truncate(image_.c_str(), static_cast<off_t>(megabytes) * 1024 * 1024) != 0) {
        ADD_FAILURE() << "cannot size " << image_;
        return;
    }
    const std::string bits = type == FatType::kFat16 ? "16" : "32";
    // -s 2: 1 KiB clusters. The images are far below FAT32's customary minimum
    // cluster count; the layout (32-bit table, info sector, root in a cluster
    // chain) is FAT32's all the same, and mkfs only warns. No volume label:
    // fusefat would show it as a file in the root.
    if (RunLogged({FindProgram("mkfs.vfat"), "-F", bits, "-s", "2", image_}, log) != 0) {
        ADD_FAILURE() << "mkfs.vfat failed: " << Tail(log);
        return;
    }
    if (RunLogged({FindProgram("fusefat"), "-o", "rw+", image_, mountPoint_}, log) != 0 ||
        !IsMountPoint(mountPoint_)) {
        ADD_FAILURE() << "fusefat could not mount " << FatTypeName(type) << " image: " << Tail(log);
        return;
    }
    mounted_ = true;
}

FatImage::~FatImage() {
    Unmount();
    if (!base_.empty()) RemoveHostTree(base_);
}

void FatImage::Unmount() {
    if (mounted_) {
        const std::string fusermount = FindProgram("fusermount");
        const std::string log = base_ + "/tools.log";
        // A file system still busy for a moment (a daemon finishing a write) is
        // tried again; a lazy unmount is the last resort, so no mount outlives
        // the test.
        bool done = false;
        for (int attempt = 0; attempt < 100 && !done; ++attempt) {
            if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
            done = RunLogged({fusermount, "-u", mountPoint_}, log) == 0;
        }
        if (!done) {
            const bool lazy = RunLogged({fusermount, "-u", "-z", mountPoint_}, log) == 0;
            ADD_FAILURE() << "FAT image on " << mountPoint_ << " stayed busy"
                          << (lazy ? "; unmounted lazily: " : " and is still mounted: ")
                          << Tail(log);
        }
        mounted_ = false;
    }
}

std::string FatImage::UnmountAndCheck() {
    Unmount();
    for (int attempt = 0; attempt < 200 && OpenByAnyProcess(image_); ++attempt)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    const std::string fsck = FindProgram("fsck.vfat");
    if (fsck.empty()) return "fsck.vfat not found";
    const std::string log = base_ + "/fsck.log";
    ::unlink(log.c_str());
    // -n: report only, change nothing; exit 0 only for a sound file system.
    if (RunLogged({fsck, "-n", image_}, log) == 0) return {};
    return Tail(log);
}

void FatImage::FillLeaving(uint64_t leaveBytes) const {
    const std::string filler = mountPoint_ + "/FILLER.BIN";
    const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        ADD_FAILURE() << "cannot create " << filler << ": " << std::strerror(errno);
        return;
    }
    static const std::vector<char> zeros(64 * 1024, 0);
    for (uint64_t free = FreeBytes(); free > leaveBytes; free = FreeBytes()) {
        const uint64_t want = free - leaveBytes;
        const size_t chunk = want < zeros.size() ? static_cast<size_t>(want) : zeros.size();
        if (::write(fd, zeros.data(), chunk) <= 0) break;
    }
    ::close(fd);
}

uint64_t FatImage::FreeBytes() const {
    struct statvfs fs {};
    if (::statvfs(mountPoint_.c_str(), &fs) != 0) {
        ADD_FAILURE() << "statvfs failed on " << mountPoint_;
        return 0;
    }
    return static_cast<uint64_t>(fs.f_bavail) * fs.f_frsize;
}

}  // namespace kwtest
