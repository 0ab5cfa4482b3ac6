// Opening streams on POSIX: DOS paths to descriptors, the checks DOS makes
// on the file opened, and the stream over the descriptor.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "beneath.h"
#include "buffered_stream.h"
#include "descriptor_file.h"
#include "drive_state.h"
#include "errno_mapping.h"
#include "host_errors.h"
#include "name_index.h"
#include "platform/cause.h"
#include "platform/dos_error.h"
#include "platform/drives.h"
#include "platform/stream.h"
#include "stream_on_descriptor.h"

namespace platform {

namespace {

// The checks after opening an existing file: only regular files, no writing
// to a read-only one, truncation for "w". Closes fd (-1) when refused.
DosError AcceptOpened(int& fd, const detail::OpenMode& mode, std::time_t& mtime, int64_t& size) {
    struct stat st {};
    DosError refused = DosError::kNone;
    if (::fstat(fd, &st) != 0) {
        refused = DosErrorFromErrno(errno);
    } else if (!S_ISREG(st.st_mode)) {
        refused = DosError::kAccessDenied;  // directories, FIFOs, sockets, devices
        NoteCause(detail::NotPlainFileCause(st.st_mode));
    } else if ((mode.write || mode.update) && (st.st_mode & S_IWUSR) == 0) {
        // DOS refuses writing a read-only file, whoever asks.
        refused = DosError::kAccessDenied;
        NoteCause({refused, 0, Refusal::kReadOnly});
    } else if (mode.write && ::ftruncate(fd, 0) != 0) {
        refused = DosErrorFromErrno(errno);
    } else if (!mode.write) {
        mtime = st.st_mtime;
        size = st.st_size;
    }
    if (refused != DosError::kNone) {
        ::close(fd);
        fd = -1;
    }
    return refused;
}

int AccessFlags(const detail::OpenMode& mode) {
    return (mode.update ? O_RDWR : (mode.write ? O_WRONLY : O_RDONLY)) |
           (mode.noFollow ? O_NOFOLLOW : 0);
}

// Opens host; mtime receives the modification time seen at the open (-1 when
// the file was just made).
DosError OpenHost(const std::string& host, const detail::OpenMode& mode, int& fd,
                  std::time_t& mtime, int64_t& size) {
    mtime = -1;
    size = -1;
    const int access = AccessFlags(mode);
    bool created = false;
    if (mode.write) {
        // Exclusive create first, so an existing file is checked before it is
        // truncated, and a dangling link is never followed to create a file.
        detail::NameChange change(host);
        fd = ::open(host.c_str(), access | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        created = fd >= 0;
        if (created) change.Added();
        if (fd < 0 && errno == EEXIST) fd = ::open(host.c_str(), access | O_NONBLOCK | O_CLOEXEC);
    } else {
        // O_NONBLOCK: opening a FIFO must not wait for a writer. It changes
        // nothing for regular files, the only kind accepted below.
        fd = ::open(host.c_str(), access | O_NONBLOCK | O_CLOEXEC);
    }
    if (fd < 0) return detail::HostCallError(errno, host);
    if (created) return DosError::kNone;
    return AcceptOpened(fd, mode, mtime, size);
}

// An existing file named as it is on disk opens with one openat2 below its
// drive's root (links may not lead out of the drive there either). False,
// with nothing opened, whenever that does not find it: the caller then
// resolves the path component by component (other case, new name, links with
// absolute targets) and opens it as before.
bool OpenExisting(std::string_view path, const detail::OpenMode& mode, int& fd, std::time_t& mtime,
                  int64_t& size, DosError& err) {
    mtime = -1;
    size = -1;
    DosError lexicalError = DosError::kNone;
    const auto lexical = detail::Lexical(path, lexicalError);
    if (!lexical || lexical->components.empty()) return false;
    const std::string relative = detail::HostRelative(lexical->components);
    fd = detail::OpenBeneath(detail::State(), lexical->drive, relative.c_str(),
                             AccessFlags(mode) | O_NONBLOCK);
    if (fd < 0) return false;
    err = AcceptOpened(fd, mode, mtime, size);
    return true;
}

// The mode text with the link rule; false (invalid parameter) for a bad text.
bool ParseOpenMode(std::string_view mode, Links links, detail::OpenMode& parsed, DosError& err) {
    if (!detail::ParseMode(mode, parsed)) {
        err = DosError::kInvalidParameter;
        return false;
    }
    parsed.noFollow = links == Links::kRefuse;
    return true;
}

}  // namespace

namespace detail {

std::unique_ptr<Stream> StreamOnNewFile(int fd) {
    return MakeBufferedStream(DescriptorFile(fd), true, true, false, -1, 0);
}

}  // namespace detail

bool IdentityOf(const ResolvedPath& path, FileIdentity& identity) {
    struct stat st {};
    if (::stat(path.host.c_str(), &st) != 0) return false;
    identity = {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
    return true;
}

uint32_t NameCountOf(const ResolvedPath& path) {
    struct stat st {};
    if (::stat(path.host.c_str(), &st) != 0) return 0;
    return static_cast<uint32_t>(st.st_nlink);
}

std::unique_ptr<Stream> Stream::Open(std::string_view path, std::string_view mode, DosError* error,
                                     Links links) {
    DosError ignored = DosError::kNone;
    DosError& err = error != nullptr ? *error : ignored;
    detail::OpenMode parsed;
    if (!ParseOpenMode(mode, links, parsed, err)) return nullptr;
    int fd = -1;
    std::time_t mtime = -1;
    int64_t size = -1;
    if (!OpenExisting(path, parsed, fd, mtime, size, err)) {
        const auto resolved = ResolvePath(path, &err);
        if (!resolved) return nullptr;
        return OpenResolved(*resolved, mode, error, links);
    }
    if (err != DosError::kNone) return nullptr;
    return detail::MakeBufferedStream(detail::DescriptorFile(fd), parsed, mtime, size);
}

std::unique_ptr<Stream> Stream::OpenResolved(const ResolvedPath& path, std::string_view mode,
                                             DosError* error, Links links) {
    DosError ignored = DosError::kNone;
    DosError& err = error != nullptr ? *error : ignored;
    detail::OpenMode parsed;
    if (!ParseOpenMode(mode, links, parsed, err)) return nullptr;
    if (path.lastMissing && !parsed.write) {
        err = DosError::kFileNotFound;  // the lookup has just read the directory
        NoteCause({err, ENOENT});
        return nullptr;
    }
    int fd = -1;
    std::time_t mtime = -1;
    int64_t size = -1;
    err = OpenHost(path.host, parsed, fd, mtime, size);
    if (err != DosError::kNone) return nullptr;
    return detail::MakeBufferedStream(detail::DescriptorFile(fd), parsed, mtime, size);
}

}  // namespace platform
