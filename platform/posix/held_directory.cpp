// Held directories on POSIX: a descriptor of the directory, and files opened
// relative to it (one component, links refused).
#include "platform/held_directory.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/drives.h"

namespace platform {

namespace {

// Two blocks live on the stack of whichever thread compares.
constexpr size_t kBlock = 32 * 1024;

class FileDescriptor {
  public:
    explicit FileDescriptor(int fd) noexcept : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const noexcept { return fd_; }

  private:
    int fd_;
};

// One read of a block; -1 when it fails. The file is a regular one, so a
// short read ends it: reaching the end costs no extra call.
ssize_t ReadBlock(int fd, char* buffer) {
    for (;;) {
        const ssize_t n = ::read(fd, buffer, kBlock);
        if (n >= 0 || errno != EINTR) return n;
    }
}

class PosixHeldDirectory final : public HeldDirectory {
  public:
    explicit PosixHeldDirectory(int fd) noexcept : fd_(fd) {}

    bool SameContents(std::string_view name, const HeldDirectory& other, std::string_view otherName,
                      uint64_t size) const override {
        const FileDescriptor mine(OpenFile(name));
        if (mine.Get() < 0) return false;
        const FileDescriptor theirs(
            static_cast<const PosixHeldDirectory&>(other).OpenFile(otherName));
        if (theirs.Get() < 0) return false;
        // Each thread brings its own buffers: the transfer buffers are the
        // calling thread's.
        char a[kBlock];
        char b[kBlock];
        // The listed size bounds the reads: whatever took a file's place
        // meanwhile (a device, say) cannot keep the comparison going.
        for (uint64_t done = 0; done <= size;) {
            const ssize_t mineRead = ReadBlock(mine.Get(), a);
            const ssize_t theirRead = ReadBlock(theirs.Get(), b);
            if (mineRead < 0 || mineRead != theirRead) return false;
            if (std::memcmp(a, b, static_cast<size_t>(mineRead)) != 0) return false;
            done += static_cast<uint64_t>(mineRead);
            if (static_cast<size_t>(mineRead) < kBlock) return done == size;  // both ended there
        }
        return false;
    }

  private:
    // A file of the directory, never through a link; -1 otherwise. No
    // fstat: the listing said what it is, a directory fails its first read,
    // and O_NONBLOCK keeps a FIFO put there meanwhile from waiting.
    int OpenFile(std::string_view name) const {
        const std::string text(name);
        if (text.find('/') != std::string::npos) return -1;
        return ::openat(fd_.Get(), text.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    }

    FileDescriptor fd_;
};

}  // namespace

std::unique_ptr<HeldDirectory> HeldDirectory::Open(std::string_view path) {
    const std::optional<ResolvedPath> resolved = ResolvePath(path);
    if (!resolved) return nullptr;
    const int fd = ::open(resolved->host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    return std::make_unique<PosixHeldDirectory>(fd);
}

bool HeldDirectory::Concurrent() noexcept {
    return true;
}

}  // namespace platform
