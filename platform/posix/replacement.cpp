#include "platform/replacement.h"

#include <fcntl.h>
#include <linux/magic.h>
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
#include "errno_mapping.h"
#include "file_system_kind.h"
#include "host_errors.h"
#include "modification_time.h"
#include "name_index.h"
#include "platform/cause.h"
#include "platform/dos_error.h"
#include "platform/host_path.h"
#include "replacement_name.h"
#include "stream_on_descriptor.h"

namespace platform {

namespace {

// A link is replaced where it leads, as writing through it would, and only
// when that lies inside the drive.
bool FinalHostPath(const ResolvedPath& target, std::string& final, DosError& error) {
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
            error = DosError::kAccessDenied;
            NoteCause({error, 0, Refusal::kOutsideDrive});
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
    if (!S_ISREG(st.st_mode)) {
        error = DosError::kAccessDenied;
        NoteCause(detail::NotPlainFileCause(st.st_mode));
        return false;
    }
    if ((st.st_mode & S_IWUSR) == 0) {
        error = DosError::kAccessDenied;
        NoteCause({error, 0, Refusal::kReadOnly});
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

// fusefat damages a folder when it renames into it (entries land in other
// files' clusters), while it creates files soundly. So in a folder that folds
// case (FAT) behind FUSE (a kernel FAT driver renames soundly, and there the
// copy keeps its temporary name until it is whole) a target that does not
// exist under any case is written under its own name instead, and removed
// again when the copy fails. The descriptor of the new file, or -1.
int OpenDirectIfFolding(const std::string& final, const std::string& folder) {
    struct stat st {};
    if (::lstat(final.c_str(), &st) == 0 || errno != ENOENT) return -1;
    if (!detail::FoldsCase(folder)) return -1;
    detail::NameChange came(final);
    const int fd = ::open(final.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    came.Added();
    return fd;
}

}  // namespace

std::unique_ptr<Replacement> Replacement::Begin(const ResolvedPath& target, DosError* error,
                                                NewFileWatcher* watcher) {
    DosError ignored = DosError::kNone;
    DosError& err = error != nullptr ? *error : ignored;
    err = DosError::kNone;
    // A name the lookup saw missing needs no second look.
    std::string final = target.host;
    if (!target.lastMissing && !FinalHostPath(target, final, err)) return nullptr;
    const unsigned seed = NameSeed();
    const std::string folder = HostParent(final);
    const unsigned long fileSystem = detail::FileSystemAt(folder);
    const auto starting = [&](const std::string& path) {
        if (watcher == nullptr || watcher->Starting(HostBaseName(path))) return true;
        // The watcher's own failed call (a full stick) left the cause.
        err = DosError::kAccessDenied;
        return false;
    };
    const auto finished = [&](const std::string& path) {
        if (watcher != nullptr) watcher->Finished(HostBaseName(path));
    };
    const auto watched = [&](std::unique_ptr<Replacement> replacement, const std::string& path) {
        replacement->watcher_ = watcher;
        replacement->watchedName_ = HostBaseName(path);
        return replacement;
    };
    if (fileSystem == FUSE_SUPER_MAGIC) {
        if (!starting(final)) return nullptr;
        const int direct = OpenDirectIfFolding(final, folder);
        if (direct >= 0) {
            auto replacement = std::unique_ptr<Replacement>(
                new Replacement(final, final, detail::StreamOnNewFile(direct)));
            replacement->direct_ = true;
            replacement->descriptor_ = direct;
            replacement->readsBackOpen_ = false;
            return watched(std::move(replacement), final);
        }
        finished(final);
    }
    // Private until it takes the target's place: mode 0600 at first.
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        std::string temporary = HostJoin(folder, detail::ReplacementName(seed + 7919u * attempt));
        detail::NameChange change(temporary);
        if (!starting(temporary)) return nullptr;
        const int fd =
            ::open(temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            change.Added();
            const std::string name = temporary;
            auto replacement = std::unique_ptr<Replacement>(new Replacement(
                std::move(final), std::move(temporary), detail::StreamOnNewFile(fd)));
            replacement->restamp_ = !detail::KeepsTimeOnRename(fileSystem);
            replacement->descriptor_ = fd;
            replacement->targetMissing_ = target.lastMissing;
            replacement->readsBackOpen_ = fileSystem != 0 && fileSystem != FUSE_SUPER_MAGIC;
            return watched(std::move(replacement), name);
        }
        const int openError = errno;
        finished(temporary);
        errno = openError;
        if (errno == ENOENT || errno == ENOTDIR) {
            err = DosError::kPathNotFound;
            NoteCause({err, errno});
            return nullptr;
        }
        if (errno != EEXIST) {
            err = DosErrorFromErrno(errno);
            return nullptr;
        }
    }
    err = DosError::kFileExists;
    NoteCause({err, EEXIST});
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
        if (::unlink(temporary_.c_str()) == 0 || errno == ENOENT) {
            change.Removed();
        } else {
            watchedName_.clear();  // still there: the watcher keeps it named
        }
    }
    temporary_.clear();
    Finished();
}

DosError Replacement::Commit(uint32_t accessRights) {
    if (temporary_.empty()) return DosError::kInvalidHandle;
    // Only the permission bits travel; set-id bits never do. A file system
    // without permission bits (FAT) refuses the call: the new file then keeps
    // what it was made with, which never widens anything.
    ::fchmod(descriptor_, static_cast<mode_t>(accessRights & 0777));
    // A close that reports a failed write means the data is not all there.
    DosError result = file_->Close();
    descriptor_ = -1;
    if (result == DosError::kNone && direct_) {
        temporary_.clear();  // written in place: nothing to rename
        Finished();
        return DosError::kNone;
    }
    struct stat written {};
    if (result == DosError::kNone && restamp_ && ::lstat(temporary_.c_str(), &written) != 0)
        result = DosErrorFromErrno(errno);
    if (result == DosError::kNone && targetMissing_) {
        // A target the lookup saw missing is not looked at again: the rename
        // itself refuses to replace one made since (or one that a folder
        // which folds case lists under another case), and only then does the
        // check below decide.
        detail::NameChange renamed(temporary_);
        if (::renameat2(AT_FDCWD, temporary_.c_str(), AT_FDCWD, final_.c_str(), RENAME_NOREPLACE) ==
            0) {
            renamed.RenamedTo(final_, true);
            temporary_.clear();
            if (restamp_) detail::SetModificationTimeAt(final_.c_str(), written.st_mtime);
            Abandon();
            return DosError::kNone;
        }
        // EEXIST goes on to the check; a file system without the flag to the
        // plain rename.
        if (errno != EEXIST && errno != EINVAL && errno != ENOSYS)
            result = DosErrorFromErrno(errno);
    }
    bool existed = false;
    if (result == DosError::kNone) {
        struct stat st {};
        existed = ::lstat(final_.c_str(), &st) == 0;
        if (existed && !detail::ListedExactlyAt(final_)) {
            result = DosError::kFileExists;
            NoteCause({result, 0, Refusal::kCaseCollision});
        }
    }
    if (result == DosError::kNone) {
        // The folder's name index follows the rename: one name goes, one comes.
        detail::NameChange renamed(temporary_);
        if (::rename(temporary_.c_str(), final_.c_str()) != 0) {
            result = DosErrorFromErrno(errno);
        } else {
            renamed.RenamedTo(final_, !existed);
            temporary_.clear();
            // Some file systems (fusefat) stamp a renamed file with the time of
            // the rename, behind a cache that still shows the old time for a
            // while: there the time the file was given is set again, unasked.
            if (restamp_) detail::SetModificationTimeAt(final_.c_str(), written.st_mtime);
        }
    }
    Abandon();
    return result;
}

}  // namespace platform
