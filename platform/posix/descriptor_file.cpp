// A stream's file access over a descriptor: read(), write() and lseek()
// retried on EINTR, with errno kept as a DOS error.
#include "descriptor_file.h"

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>

#include "errno_mapping.h"
#include "file_system_kind.h"
#include "modification_time.h"
#include "platform/cause.h"

namespace platform::detail {

namespace {

// Owns fd_ and closes it once: copying is deleted, and Close clears fd_ so the destructor skips
// it. Every failing call goes through Failed, so LastError reports the most recent failure.
class Descriptor final : public HostFile {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    // A negative fd_ means Close already released the descriptor.
    ~Descriptor() override {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int64_t Read(char* buffer, size_t size) override {
        for (;;) {
            // A result of 0 means end of file and is passed on as a successful zero-byte read;
            // only EINTR is retried.
            const ssize_t n = ::read(fd_, buffer, size);
            if (n >= 0) return n;
            if (errno == EINTR) continue;
            Failed(errno);
            return -1;
        }
    }

    int64_t Write(const char* buffer, size_t size) override {
        for (;;) {
            const ssize_t n = ::write(fd_, buffer, size);
            // A result of 0 is not retried; it is reported as ENOSPC, the same as a full disk.
            if (n > 0) return n;
            if (n < 0 && errno == EINTR) continue;
            Failed(n < 0 ? WriteError(errno) : ENOSPC);
            return -1;
        }
    }

    int64_t Seek(int64_t offset, int whence) override {
        // The offset is returned unchanged, and -1 with the error noted on failure.
        const off_t at = ::lseek(fd_, static_cast<off_t>(offset), whence);
        if (at < 0) Failed(errno);
        return at;
    }

    int64_t Size() override {
        struct stat st {};
        if (!Stat(st)) return -1;
        return st.st_size;
    }

    bool GetModificationTime(std::time_t& when) override {
        struct stat st {};
        if (!Stat(st)) return false;
        when = st.st_mtime;
        return true;
    }

    bool SetModificationTime(std::time_t when) override {
        const int err = detail::SetModificationTime(fd_, when);
        if (err != 0) Failed(err);
        return err == 0;
    }

    // The device and inode numbers.
    bool GetIdentity(FileIdentity& identity) override {
        struct stat st {};
        if (!Stat(st)) return false;
        identity = {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
        return true;
    }

    // The permission bits.
    bool GetAccessRights(uint32_t& rights) override {
        struct stat st {};
        if (!Stat(st)) return false;
        // 07777 keeps the permission, setuid, setgid and sticky bits and drops the file type: mode
        // 0100644 gives 0644.
        rights = static_cast<uint32_t>(st.st_mode & 07777);
        return true;
    }

    bool GetState(OpenFileState& state) override {
        struct stat st {};
        if (!Stat(st)) return false;
        state.size = st.st_size;
        state.modifiedNs =
            static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
        state.changedNs =
            KeepsChangeTime(fd_, st.st_dev)
                ? static_cast<int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec
                : 0;
        state.rights = static_cast<uint32_t>(st.st_mode & 07777);
        state.identity = {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
        return true;
    }

    // close() is not retried on EINTR: the descriptor is released either way.
    DosError Close() override {
        // fd_ is cleared before close() so that the destructor never closes it a second time, even
        // when close() fails.
        const int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0) return DosErrorFromErrno(errno);
        return DosError::kNone;
    }

    DosError LastError() const override { return DosErrorFromErrno(lastErrno_); }

  private:
    // Shared by every query above; records the fstat failure before returning false.
    bool Stat(struct stat& st) {
        if (::fstat(fd_, &st) == 0) return true;
        Failed(errno);
        return false;
    }

    // fusefat answers a write to a full FAT with EPERM: asked of the open
    // file at once, no space left is what that means.
    int WriteError(int err) const {
        struct statvfs fs {};
        // Only EPERM is checked, and only when fstatvfs succeeds and reports no blocks available
        // to unprivileged users; every other error passes through unchanged.
        if (err == EPERM && ::fstatvfs(fd_, &fs) == 0 && fs.f_bavail == 0) return ENOSPC;
        return err;
    }

    void Failed(int err) {
        lastErrno_ = err;
        NoteCause({DosErrorFromErrno(err), err});
    }

    int fd_;
    int lastErrno_ = 0;
};

}  // namespace

std::unique_ptr<HostFile> DescriptorFile(int fd) {
    // The returned object takes ownership of fd and closes it when destroyed.
    return std::make_unique<Descriptor>(fd);
}

}  // namespace platform::detail
