// Held directories on POSIX: a descriptor of the directory, and files opened,
// made, renamed and removed relative to it (one component, links refused).
#include "platform/held_directory.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "beneath.h"
#include "errno_mapping.h"
#include "file_system_kind.h"
#include "modification_time.h"
#include "name_index.h"
#include "platform/drives.h"
#include "platform/host_path.h"

namespace platform {

namespace {

// Two blocks live on the stack of whichever thread compares.
constexpr size_t kBlock = 32 * 1024;

class FileDescriptor {
  public:
    explicit FileDescriptor(int fd) noexcept : fd_(fd) {}
    ~FileDescriptor() { Reset(); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const noexcept { return fd_; }
    int Release() noexcept {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    void Reset() noexcept {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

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

// errno as a DOS error, with a full quota counted as a full disk.
DosError ErrorOf(int err) noexcept {
    return err == EDQUOT ? DosError::kDiskFull : DosErrorFromErrno(err);
}

HeldEntry::Kind KindOf(mode_t mode) noexcept {
    if (S_ISREG(mode)) return HeldEntry::Kind::kFile;
    if (S_ISLNK(mode)) return HeldEntry::Kind::kLink;
    if (S_ISDIR(mode)) return HeldEntry::Kind::kDirectory;
    if (S_ISFIFO(mode)) return HeldEntry::Kind::kFifo;
    if (S_ISCHR(mode) || S_ISBLK(mode)) return HeldEntry::Kind::kDevice;
    return HeldEntry::Kind::kOther;
}

void Fill(const struct stat& st, HeldEntry& entry) {
    entry.kind = KindOf(st.st_mode);
    entry.stamp = PackTime(st.st_mtime);
    entry.size = static_cast<uint64_t>(st.st_size);
    entry.identity = {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
    entry.rights = static_cast<uint32_t>(st.st_mode & 0777);
    // The change time moves with every write and with every change of the
    // modification time.
    entry.changed = static_cast<uint64_t>(st.st_ctim.tv_sec) * 1000000000u +
                    static_cast<uint64_t>(st.st_ctim.tv_nsec);
    entry.listedExactly = true;
}

// One component, as every call here takes it.
bool PlainName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

class DescriptorHeldFile final : public HeldFile {
  public:
    DescriptorHeldFile(int fd, bool written) noexcept : fd_(fd), written_(written) {}

    int64_t Read(void* buffer, size_t size) override {
        for (;;) {
            const ssize_t n = ::read(fd_.Get(), buffer, size);
            if (n >= 0) return n;
            if (errno == EINTR) continue;
            lastErrno_ = errno;
            return -1;
        }
    }

    bool Write(const void* buffer, size_t size) override {
        const char* at = static_cast<const char*>(buffer);
        while (size > 0) {
            const ssize_t n = ::write(fd_.Get(), at, size);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                lastErrno_ = n < 0 ? errno : ENOSPC;
                return false;
            }
            at += n;
            size -= static_cast<size_t>(n);
        }
        return true;
    }

    DosError Describe(HeldEntry& entry) override {
        struct stat st {};
        if (::fstat(fd_.Get(), &st) != 0) return Failed(errno);
        Fill(st, entry);
        return DosError::kNone;
    }

    DosError SetDateTime(PackedDateTime stamp) override {
        const int err = detail::SetModificationTime(fd_.Get(), UnpackTime(stamp));
        return err == 0 ? DosError::kNone : Failed(err);
    }

    DosError SetRights(uint32_t rights) override {
        if (::fchmod(fd_.Get(), static_cast<mode_t>(rights & 0777)) != 0) return Failed(errno);
        return DosError::kNone;
    }

    DosError Close() override {
        if (fd_.Get() < 0) return DosError::kInvalidHandle;
        // A write the medium refuses late (a full stick, a network file
        // system) shows only here or at the close.
        if (written_ && ::fsync(fd_.Get()) != 0 && errno != EINVAL && errno != EROFS) {
            const int err = errno;
            fd_.Reset();
            return Failed(err);
        }
        if (::close(fd_.Release()) != 0) return Failed(errno);
        return DosError::kNone;
    }

    DosError LastError() const override { return ErrorOf(lastErrno_); }

  private:
    DosError Failed(int err) {
        lastErrno_ = err;
        return ErrorOf(err);
    }

    FileDescriptor fd_;
    bool written_;
    int lastErrno_ = 0;
};

class PosixHeldDirectory final : public HeldDirectory {
  public:
    PosixHeldDirectory(int fd, std::string host) noexcept : fd_(fd), host_(std::move(host)) {}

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

    DosError Inspect(std::string_view name, HeldEntry& entry, Links links) const override {
        const std::string text(name);
        if (!PlainName(text)) return DosError::kFileNotFound;
        struct stat st {};
        const int flags = links == Links::kRefuse ? AT_SYMLINK_NOFOLLOW : 0;
        if (::fstatat(fd_.Get(), text.c_str(), &st, flags) != 0) return ErrorOf(errno);
        Fill(st, entry);
        // Where the name leads is the file's own business; the name itself
        // is asked about only for the entry.
        if (links == Links::kRefuse) entry.listedExactly = detail::ListedExactlyIn(fd_.Get(), text);
        return DosError::kNone;
    }

    std::unique_ptr<HeldFile> OpenToRead(std::string_view name, DosError* error,
                                         HeldEntry::Kind* kind) const override {
        DosError ignored = DosError::kNone;
        DosError& err = error != nullptr ? *error : ignored;
        err = DosError::kNone;
        const std::string text(name);
        if (!PlainName(text)) {
            err = DosError::kFileNotFound;
            return nullptr;
        }
        // Only a plain file is opened at all: a device is never opened, a
        // FIFO put in its place meanwhile opens without waiting and is
        // refused by what the descriptor is.
        struct stat st {};
        if (::fstatat(fd_.Get(), text.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            err = ErrorOf(errno);
            return nullptr;
        }
        if (!S_ISREG(st.st_mode)) return Refused(KindOf(st.st_mode), err, kind);
        FileDescriptor fd(::openat(fd_.Get(), text.c_str(),
                                   O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
        if (fd.Get() < 0) {
            if (errno == ELOOP) return Refused(HeldEntry::Kind::kLink, err, kind);
            err = ErrorOf(errno);
            return nullptr;
        }
        if (::fstat(fd.Get(), &st) != 0) {
            err = ErrorOf(errno);
            return nullptr;
        }
        if (!S_ISREG(st.st_mode)) return Refused(KindOf(st.st_mode), err, kind);
        if (kind != nullptr) *kind = HeldEntry::Kind::kFile;
        return std::make_unique<DescriptorHeldFile>(fd.Release(), false);
    }

    std::unique_ptr<HeldFile> CreateNew(std::string_view name, DosError* error) override {
        DosError ignored = DosError::kNone;
        DosError& err = error != nullptr ? *error : ignored;
        err = DosError::kNone;
        const std::string text(name);
        if (!PlainName(text)) {
            err = DosError::kAccessDenied;
            return nullptr;
        }
        // The folder's name index follows the change.
        detail::NameChange change(Host(text));
        const int fd = ::openat(fd_.Get(), text.c_str(),
                                O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            err = ErrorOf(errno);
            return nullptr;
        }
        change.Added();
        return std::make_unique<DescriptorHeldFile>(fd, true);
    }

    DosError Rename(std::string_view from, std::string_view to, bool replace) override {
        const std::string source(from);
        const std::string target(to);
        if (!PlainName(source) || !PlainName(target)) return DosError::kAccessDenied;
        struct stat before {};
        const bool restamp = !detail::KeepsTimeOnRename(detail::FileSystemOf(fd_.Get()));
        if (restamp && ::fstatat(fd_.Get(), source.c_str(), &before, AT_SYMLINK_NOFOLLOW) != 0)
            return ErrorOf(errno);
        detail::NameChange renamed(Host(source));
        if (replace) {
            if (::renameat(fd_.Get(), source.c_str(), fd_.Get(), target.c_str()) != 0)
                return ErrorOf(errno);
        } else if (::renameat2(fd_.Get(), source.c_str(), fd_.Get(), target.c_str(),
                               RENAME_NOREPLACE) != 0) {
            if (errno != EINVAL && errno != ENOSYS) return ErrorOf(errno);
            // A file system without the flag (FUSE, some network ones): the
            // last look is as close to the rename as it can be.
            struct stat st {};
            if (::fstatat(fd_.Get(), target.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
                return DosError::kFileExists;
            if (errno != ENOENT) return ErrorOf(errno);
            if (::renameat(fd_.Get(), source.c_str(), fd_.Get(), target.c_str()) != 0)
                return ErrorOf(errno);
        }
        renamed.RenamedTo(Host(target), !replace);
        // Some file systems (fusefat) stamp a renamed file with the time of
        // the rename: the time it had is set again.
        if (restamp) detail::SetModificationTimeAt(fd_.Get(), target.c_str(), before.st_mtime);
        return DosError::kNone;
    }

    DosError Remove(std::string_view name) override {
        const std::string text(name);
        if (!PlainName(text)) return DosError::kFileNotFound;
        detail::NameChange change(Host(text));
        if (::unlinkat(fd_.Get(), text.c_str(), 0) != 0) return ErrorOf(errno);
        change.Removed();
        return DosError::kNone;
    }

    bool StillAtItsPath() const override {
        struct stat held {};
        struct stat named {};
        return ::fstat(fd_.Get(), &held) == 0 && ::stat(host_.c_str(), &named) == 0 &&
               held.st_dev == named.st_dev && held.st_ino == named.st_ino;
    }

    bool HoldsRights() const override {
        if (holdsRights_.load() < 0) holdsRights_.store(detail::HoldsRights(fd_.Get()) ? 1 : 0);
        return holdsRights_.load() == 1;
    }

    bool WritesNewFilesInPlace(std::string_view name) const override {
        if (detail::FileSystemOf(fd_.Get()) != FUSE_SUPER_MAGIC) return false;
        // Only a name not there under any case.
        const std::string text(name);
        struct stat st {};
        if (::fstatat(fd_.Get(), text.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT)
            return false;
        return detail::FoldsCase(host_);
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

    static std::unique_ptr<HeldFile> Refused(HeldEntry::Kind what, DosError& err,
                                             HeldEntry::Kind* kind) {
        err = DosError::kAccessDenied;
        if (kind != nullptr) *kind = what;
        return nullptr;
    }

    // The host path of a name here, for the name indexes only: nothing is
    // opened by it.
    std::string Host(const std::string& name) const { return HostJoin(host_, name); }

    FileDescriptor fd_;
    std::string host_;
    // Asked once (on FUSE it reads the mount table); -1 until then.
    mutable std::atomic<int> holdsRights_{-1};
};

}  // namespace

std::unique_ptr<HeldDirectory> HeldDirectory::Open(std::string_view path, DosError* error) {
    DosError ignored = DosError::kNone;
    DosError& err = error != nullptr ? *error : ignored;
    const std::optional<ResolvedPath> resolved = ResolvePath(path, &err);
    if (!resolved) return nullptr;
    const int fd = ::open(resolved->host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        // A folder that is missing, or not a folder, is a path not found.
        err = errno == ENOENT || errno == ENOTDIR ? DosError::kPathNotFound : ErrorOf(errno);
        return nullptr;
    }
    err = DosError::kNone;
    return std::make_unique<PosixHeldDirectory>(fd, resolved->host);
}

bool HeldDirectory::Concurrent() noexcept {
    return true;
}

uint32_t CreationMask() noexcept {
    // Read where the kernel shows it: setting the mask to read it back would
    // change it for every thread meanwhile.
    if (std::FILE* file = std::fopen("/proc/self/status", "re")) {
        char line[256];
        unsigned mask = 0;
        bool found = false;
        while (!found && std::fgets(line, sizeof line, file) != nullptr)
            found = std::sscanf(line, "Umask: %o", &mask) == 1;
        std::fclose(file);
        if (found) return mask & 0777;
    }
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return static_cast<uint32_t>(mask & 0777);
}

}  // namespace platform
