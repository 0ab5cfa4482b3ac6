#include "platform/replacement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "beneath.h"
#include "drive_state.h"
#include "host_errors.h"
#include "name_index.h"
#include "platform/dos_error.h"
#include "stream_on_descriptor.h"

namespace platform {

namespace {

// A link is replaced where it leads, as writing through it would, and only
// when that lies inside the drive.
bool FinalHostPath(const ResolvedPath& target, std::string& final, uint16_t& error) {
    const std::string& host = target.host;
    struct stat st {};
    if (::lstat(host.c_str(), &st) != 0) {
        if (errno != ENOENT) {
            error = detail::HostCallError(errno, host);
            return false;
        }
        final = host;
        return true;
    }
    if (S_ISLNK(st.st_mode)) {
        if (!detail::StaysInsideDrive(detail::State(), target.drive, host)) {
            error = kDosAccessDenied;
            return false;
        }
        char buffer[PATH_MAX];
        if (::realpath(host.c_str(), buffer) == nullptr) {
            error = detail::HostCallError(errno, host);
            return false;
        }
        final = buffer;
        if (::stat(final.c_str(), &st) != 0) {
            error = detail::HostCallError(errno, final);
            return false;
        }
    } else {
        final = host;
    }
    // DOS writes only over a plain file that is not read-only, whoever asks.
    if (!S_ISREG(st.st_mode) || (st.st_mode & S_IWUSR) == 0) {
        error = kDosAccessDenied;
        return false;
    }
    return true;
}

// A start for temporary names that differs between calls and processes
// (the clock in nanoseconds, read without a system call, and where the stack
// lies); a name taken meanwhile costs one more try (O_EXCL).
unsigned NameSeed() {
    struct timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    const auto stack = reinterpret_cast<uintptr_t>(&now);
    return static_cast<unsigned>(now.tv_nsec) * 2654435761u ^ static_cast<unsigned>(now.tv_sec) ^
           static_cast<unsigned>(stack >> 4);
}

}  // namespace

std::unique_ptr<Replacement> Replacement::Begin(const ResolvedPath& target, uint16_t* error) {
    uint16_t ignored = 0;
    uint16_t& err = error != nullptr ? *error : ignored;
    err = 0;
    // A name the lookup saw missing needs no second look.
    std::string final = target.host;
    if (!target.lastMissing && !FinalHostPath(target, final, err)) return nullptr;
    const size_t slash = final.rfind('/');
    const unsigned seed = NameSeed();
    // Private until it takes the target's place: mode 0600 at first.
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        char name[32];
        std::snprintf(name, sizeof name, "%.*s%08x", static_cast<int>(kReplacementPrefix.size()),
                      kReplacementPrefix.data(), seed + 7919u * attempt);
        std::string temporary = final.substr(0, slash + 1) + name;
        detail::NameChange change(temporary);
        const int fd =
            ::open(temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            change.Added();
            return std::unique_ptr<Replacement>(new Replacement(
                std::move(final), std::move(temporary), detail::StreamOnNewFile(fd)));
        }
        if (errno == ENOENT || errno == ENOTDIR) {
            err = kDosPathNotFound;
            return nullptr;
        }
        if (errno != EEXIST) {
            err = DosErrorFromErrno(errno);
            return nullptr;
        }
    }
    err = kDosFileExists;
    return nullptr;
}

Replacement::Replacement(std::string final, std::string temporary, std::unique_ptr<Stream> file)
    : final_(std::move(final)), temporary_(std::move(temporary)), file_(std::move(file)) {}

Replacement::~Replacement() {
    Abandon();
}

void Replacement::Abandon() noexcept {
    if (file_) file_->Close();
    if (!temporary_.empty()) {
        detail::NameChange change(temporary_);
        if (::unlink(temporary_.c_str()) == 0) change.Removed();
    }
    temporary_.clear();
}

uint16_t Replacement::Commit(uint32_t accessRights) {
    if (temporary_.empty()) return kDosInvalidHandle;
    // Only the permission bits travel; set-id bits never do. A file system
    // without permission bits (FAT) refuses the call: the new file then keeps
    // what it was made with, which never widens anything.
    ::chmod(temporary_.c_str(), static_cast<mode_t>(accessRights & 0777));
    // A close that reports a failed write means the data is not all there.
    uint16_t result = file_->Close();
    bool existed = false;
    if (result == 0) {
        struct stat st {};
        existed = ::lstat(final_.c_str(), &st) == 0;
        if (existed && !detail::ListedExactlyAt(final_)) result = kDosFileExists;
    }
    if (result == 0) {
        // The folder's name index follows the rename: one name goes, one comes.
        detail::NameChange gone(temporary_);
        if (::rename(temporary_.c_str(), final_.c_str()) != 0) {
            result = DosErrorFromErrno(errno);
        } else {
            gone.Removed();
            detail::NameChange came(final_);
            if (!existed) came.Added();
            temporary_.clear();
        }
    }
    Abandon();
    return result;
}

}  // namespace platform
