// The freedesktop.org trash. A file moves into a trash on its own volume and
// is never copied to another: the home trash when it shares the file's
// device, else one at the top of the file's volume ($topdir/.Trash/$uid
// where an administrator made a sticky .Trash, else $topdir/.Trash-$uid). Its
// .trashinfo is created first and exclusively, which reserves the name, so
// two trashings never meet in one entry.
#include "platform/trash.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "errno_mapping.h"
#include "file_system_kind.h"
#include "host_errors.h"
#include "modification_time.h"
#include "name_index.h"
#include "platform/cause.h"
#include "platform/host_path.h"
#include "trash_text.h"

namespace platform {

namespace {

// Enough for every copy of one name a person keeps in a trash.
constexpr unsigned kNameAttempts = 100000;

class Descriptor {
  public:
    Descriptor() = default;
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(Descriptor&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    Descriptor& operator=(Descriptor&& other) noexcept {
        if (this != &other) {
            Reset();
            fd_ = other.fd_;
            other.fd_ = -1;
        }
        return *this;
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() { Reset(); }

    int Get() const { return fd_; }
    bool Valid() const { return fd_ >= 0; }
    // Closes now, with close's answer (0, or -1 with errno).
    int Close() {
        const int result = ::close(fd_);
        fd_ = -1;
        return result;
    }

  private:
    void Reset() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }
    int fd_ = -1;
};

int OpenDirectory(const std::string& path, int extra = 0) {
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | extra);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// HostParent but for a bare name, whose folder here is the working one (".").
std::string ParentOf(const std::string& path) {
    return path.find('/') == std::string::npos ? std::string(".") : HostParent(path);
}

// The home trash, $XDG_DATA_HOME/Trash (a relative XDG_DATA_HOME counts as
// unset); empty when there is no home to hold one.
std::string HomeTrash() {
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data != nullptr && data[0] == '/') return HostJoin(data, "Trash");
    std::string home;
    if (const char* variable = std::getenv("HOME"); variable != nullptr && variable[0] == '/') {
        home = variable;
    } else {
        std::vector<char> buffer(16384);
        struct passwd entry {};
        struct passwd* found = nullptr;
        if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
            found != nullptr && found->pw_dir != nullptr && found->pw_dir[0] == '/')
            home = found->pw_dir;
    }
    return home.empty() ? std::string() : HostJoin(home, ".local/share/Trash");
}

// The device of path, or of its nearest existing ancestor while it does not
// exist yet (a trash is made on first use).
bool DeviceOfNearest(std::string path, dev_t& device) {
    for (;;) {
        struct stat st {};
        if (::stat(path.c_str(), &st) == 0) {
            device = st.st_dev;
            return true;
        }
        if (path == "/" || path == ".") return false;
        path = ParentOf(path);
    }
}

// The top of the volume holding folder (an absolute path free of links):
// the highest ancestor still on device.
std::string TopDirectory(const std::string& folder, dev_t device) {
    std::string top = folder;
    while (top != "/") {
        const std::string up = ParentOf(top);
        struct stat st {};
        if (::stat(up.c_str(), &st) != 0 || st.st_dev != device) break;
        top = up;
    }
    return top;
}

// Why a trash could not be used: the DOS error and the system's error.
struct Failure {
    DosError error = DosError::kNone;
    int system = 0;
};

Failure FailureOf(int err) {
    return {DosErrorFromErrno(err), err};
}

// Makes the folder name in parent (0700) unless there is one, and opens it,
// never through a link. With owned, a folder not owned by us is refused,
// where the file system keeps owners at all (FAT shows every file as the
// mount's).
Descriptor OwnFolder(int parent, const char* name, bool owned, Failure& failure) {
    if (::mkdirat(parent, name, 0700) != 0 && errno != EEXIST) {
        failure = FailureOf(errno);
        return {};
    }
    int fd;
    do {
        fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        // A link (ELOOP) or a file (ENOTDIR) in the trash's place.
        failure = FailureOf(errno);
        return {};
    }
    Descriptor folder(fd);
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        failure = FailureOf(errno);
        return {};
    }
    if (owned && st.st_uid != ::geteuid() && detail::HoldsRights(fd)) {
        failure = FailureOf(EPERM);
        return {};
    }
    return folder;
}

struct Trash {
    std::string folder;  // the trash itself, holding files/ and info/
    std::string topDir;  // the volume's top for a top-directory trash; empty for the home trash
    Descriptor files;
    Descriptor info;
};

bool OpenParts(Trash& trash, int folder, bool owned, Failure& failure) {
    trash.files = OwnFolder(folder, "files", owned, failure);
    if (!trash.files.Valid()) return false;
    trash.info = OwnFolder(folder, "info", owned, failure);
    return trash.info.Valid();
}

// The home trash, made where it is missing (each missing folder 0700). The
// user's own home: a link on the way is the user's choice and is followed.
bool OpenHomeTrash(const std::string& folder, Trash& trash, Failure& failure) {
    std::vector<std::string> missing;
    for (std::string path = folder;; path = ParentOf(path)) {
        struct stat st {};
        if (::stat(path.c_str(), &st) == 0 || errno != ENOENT || path == "/") break;
        missing.push_back(path);
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        if (::mkdir(it->c_str(), 0700) != 0 && errno != EEXIST) {
            failure = FailureOf(errno);
            return false;
        }
    }
    const Descriptor home(OpenDirectory(folder));
    if (!home.Valid()) {
        failure = FailureOf(errno);
        return false;
    }
    trash.folder = folder;
    return OpenParts(trash, home.Get(), false, failure);
}

// A trash at the top of a volume that others may share: no component is
// taken through a link.
bool OpenTopTrash(const std::string& topDir, Trash& trash, Failure& failure) {
    const Descriptor top(OpenDirectory(topDir));
    if (!top.Valid()) {
        failure = FailureOf(errno);
        return false;
    }
    const std::string user = std::to_string(::geteuid());
    trash.topDir = topDir;
    // $topdir/.Trash/$uid only below an administrator's sticky .Trash.
    struct stat shared {};
    if (::fstatat(top.Get(), ".Trash", &shared, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISDIR(shared.st_mode) && (shared.st_mode & S_ISVTX) != 0) {
        Descriptor sticky;
        int fd;
        do {
            fd = ::openat(top.Get(), ".Trash", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        } while (fd < 0 && errno == EINTR);
        sticky = Descriptor(fd);
        Failure ignored;
        if (sticky.Valid()) {
            const Descriptor own = OwnFolder(sticky.Get(), user.c_str(), true, ignored);
            if (own.Valid() && OpenParts(trash, own.Get(), true, ignored)) {
                trash.folder = HostJoin(HostJoin(topDir, ".Trash"), user);
                return true;
            }
        }
    }
    const std::string name = ".Trash-" + user;
    const Descriptor own = OwnFolder(top.Get(), name.c_str(), true, failure);
    if (!own.Valid() || !OpenParts(trash, own.Get(), true, failure)) return false;
    trash.folder = HostJoin(topDir, name);
    return true;
}

// fusefat damages the folders of a rename: the renamed file's entry comes to
// share clusters with stray ones, and a check of the stick would cut the
// trashed file to nothing. It creates files soundly, so there a file moves
// by a copy on the same volume, checked, and the removal of the original.
bool RenamesDamageFolders(int dirFd) {
    return detail::FileSystemOf(dirFd) == FUSE_SUPER_MAGIC && !detail::HoldsRights(dirFd);
}

bool WriteAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = ::write(fd, text.data(), text.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            if (written == 0) errno = EIO;
            return false;
        }
        text.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

// Whether the two open files hold the same bytes, read from their starts.
bool SameBytes(int one, int other) {
    std::vector<char> a(1 << 16);
    std::vector<char> b(a.size());
    if (::lseek(one, 0, SEEK_SET) != 0 || ::lseek(other, 0, SEEK_SET) != 0) return false;
    for (;;) {
        const ssize_t got = ::read(one, a.data(), a.size());
        if (got < 0) return false;
        size_t have = 0;
        while (have < static_cast<size_t>(got)) {
            const ssize_t more = ::read(other, b.data() + have, static_cast<size_t>(got) - have);
            if (more <= 0) return false;
            have += static_cast<size_t>(more);
        }
        if (std::memcmp(a.data(), b.data(), have) != 0) return false;
        if (got == 0) {
            char extra = 0;
            return ::read(other, &extra, 1) == 0;
        }
    }
}

// The move where renames damage folders: to is created (never replacing
// anything), filled, stamped with from's time and checked against it
// before from is removed. A file that changed meanwhile stays where it was.
DosError CopyThenRemove(int fromDir, const std::string& from, int toDir, const std::string& to,
                        const std::string& hostFrom) {
    int fd;
    do {
        fd = ::openat(fromDir, from.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return detail::HostCallError(errno, hostFrom);
    Descriptor source(fd);
    struct stat before {};
    if (::fstat(source.Get(), &before) != 0) return DosErrorFromErrno(errno);
    if (!S_ISREG(before.st_mode)) {
        NoteCause(detail::NotPlainFileCause(before.st_mode));
        return DosError::kAccessDenied;
    }
    do {
        fd = ::openat(toDir, to.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return DosErrorFromErrno(errno);
    Descriptor target(fd);
    // Undoes the copy; the cause is the failure's, not the removal's.
    auto undo = [&](int err) {
        target = Descriptor();
        ::unlinkat(toDir, to.c_str(), 0);
        return DosErrorFromErrno(err);
    };
    std::vector<char> buffer(1 << 16);
    for (;;) {
        const ssize_t got = ::read(source.Get(), buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return undo(errno);
        if (got == 0) break;
        if (!WriteAll(target.Get(), {buffer.data(), static_cast<size_t>(got)})) return undo(errno);
    }
    if (::fsync(target.Get()) != 0) return undo(errno);
    struct stat after {};
    if (::fstat(source.Get(), &after) != 0) return undo(errno);
    if (after.st_size != before.st_size || after.st_mtim.tv_sec != before.st_mtim.tv_sec ||
        after.st_mtim.tv_nsec != before.st_mtim.tv_nsec)
        return undo(EBUSY);
    if (target.Close() != 0) return undo(errno);
    // Read back through a new open: fusefat reads a file open for writing
    // short of what was written.
    do {
        fd = ::openat(toDir, to.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return undo(errno);
    if (Descriptor check(fd); !SameBytes(source.Get(), check.Get())) return undo(EIO);
    // FUSE hears of a close after it returns: closed first, the original is
    // less likely to be kept under a hidden name for a moment.
    source.Close();
    if (const int err = detail::SetModificationTimeAt(toDir, to.c_str(), before.st_mtime); err != 0)
        return undo(err);
    if (::unlinkat(fromDir, from.c_str(), 0) != 0) return undo(errno);
    return DosError::kNone;
}

// Renames from (in fromDir) to to (in toDir) unless to exists: kFileExists
// then, noted. A file system that takes the time of a rename gets the old
// time back.
DosError RenameNoReplace(int fromDir, const std::string& from, int toDir, const std::string& to,
                         const std::string& hostFrom) {
    struct stat before {};
    if (::fstatat(fromDir, from.c_str(), &before, AT_SYMLINK_NOFOLLOW) != 0)
        return detail::HostCallError(errno, hostFrom);
    if (::renameat2(fromDir, from.c_str(), toDir, to.c_str(), RENAME_NOREPLACE) != 0) {
        if (errno != EINVAL && errno != ENOSYS) return detail::HostCallError(errno, hostFrom);
        // A file system without the flag (FUSE): the last look is as close
        // to the rename as it can be.
        struct stat st {};
        if (::fstatat(toDir, to.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
            return DosErrorFromErrno(EEXIST);
        if (errno != ENOENT) return DosErrorFromErrno(errno);
        if (::renameat(fromDir, from.c_str(), toDir, to.c_str()) != 0)
            return detail::HostCallError(errno, hostFrom);
    }
    if (!detail::KeepsTimeOnRename(detail::FileSystemOf(toDir)))
        detail::SetModificationTimeAt(toDir, to.c_str(), before.st_mtime);
    return DosError::kNone;
}

// Moves from (in fromDir) to to (in toDir), never replacing an existing to
// (kFileExists): a rename, or a copy and a removal where renames damage folders.
DosError MoveNoReplace(int fromDir, const std::string& from, int toDir, const std::string& to,
                       const std::string& hostFrom) {
    if (RenamesDamageFolders(toDir)) return CopyThenRemove(fromDir, from, toDir, to, hostFrom);
    return RenameNoReplace(fromDir, from, toDir, to, hostFrom);
}

// What putting the file into one trash came to.
enum class Placed { kDone, kFailed, kTryAnother };

// Reserves a name in the trash with its .trashinfo, then moves the file
// name of folder there. kTryAnother (with failure) when this trash cannot
// take it; kFailed with the cause noted when the file itself cannot move.
Placed PlaceInTrash(Trash& trash, int folder, const std::string& name, const std::string& hostPath,
                    const std::string& original, const std::tm& now, TrashedFile& trashed,
                    Failure& failure, DosError& error) {
    const std::string key =
        trash.topDir.empty() ? original : detail::PathBelow(trash.topDir, original);
    const std::string text = detail::TrashInfoText(key, now);
    for (unsigned attempt = 1; attempt <= kNameAttempts; ++attempt) {
        const std::string entry = detail::TrashEntryName(name, attempt);
        const std::string infoName = entry + std::string(detail::kTrashInfoSuffix);
        int fd;
        do {
            fd = ::openat(trash.info.Get(), infoName.c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        } while (fd < 0 && errno == EINTR);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            failure = FailureOf(errno);
            return Placed::kTryAnother;
        }
        const bool written = WriteAll(fd, text);
        const int writeError = errno;
        if (::close(fd) != 0 || !written) {
            const int err = written ? errno : writeError;
            ::unlinkat(trash.info.Get(), infoName.c_str(), 0);
            failure = FailureOf(err);
            return Placed::kTryAnother;
        }
        detail::NameChange gone(hostPath);
        error = MoveNoReplace(folder, name, trash.files.Get(), entry, hostPath);
        if (error != DosError::kNone) {
            const Cause cause = LastCause();
            ::unlinkat(trash.info.Get(), infoName.c_str(), 0);
            NoteCause(cause);
            // A stray file under the name without its .trashinfo: take the next.
            if (error == DosError::kFileExists) continue;
            if (cause.system == EXDEV) {
                failure = {error, EXDEV};
                return Placed::kTryAnother;
            }
            return Placed::kFailed;
        }
        gone.Removed();
        trashed.hostPath = HostJoin(HostJoin(trash.folder, "files"), entry);
        trashed.infoPath = HostJoin(HostJoin(trash.folder, "info"), infoName);
        return Placed::kDone;
    }
    failure = FailureOf(EEXIST);
    return Placed::kTryAnother;
}

}  // namespace

DosError MoveToTrash(const std::string& hostPath, TrashedFile& trashed) {
    trashed = {};
    const std::string parent = ParentOf(hostPath);
    const std::string name = HostBaseName(hostPath);
    const Descriptor folder(OpenDirectory(parent));
    if (!folder.Valid()) return detail::HostCallError(errno, hostPath);
    struct stat st {};
    if (name.empty() || ::fstatat(folder.Get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return detail::HostCallError(name.empty() ? EISDIR : errno, hostPath);
    if (S_ISLNK(st.st_mode)) {
        NoteCause({DosError::kAccessDenied, 0, Refusal::kNotPlainFile, FileKind::kLink});
        return DosError::kAccessDenied;
    }
    if (!S_ISREG(st.st_mode)) {
        NoteCause(detail::NotPlainFileCause(st.st_mode));
        return DosError::kAccessDenied;
    }
    // Where the file really is: the trash remembers that place, and the
    // volume's top is found from it.
    char real[PATH_MAX];
    if (::realpath(parent.c_str(), real) == nullptr) return detail::HostCallError(errno, hostPath);
    const std::string original = HostJoin(real, name);

    const std::time_t clock = std::time(nullptr);
    std::tm now{};
    localtime_r(&clock, &now);

    Failure first;
    auto keep = [&first](const Failure& failure) {
        if (first.error == DosError::kNone) first = failure;
    };
    const std::string home = HomeTrash();
    dev_t homeDevice = 0;
    for (const bool atHome : {true, false}) {
        Trash trash;
        Failure failure;
        if (atHome) {
            if (home.empty() || !DeviceOfNearest(home, homeDevice) || homeDevice != st.st_dev)
                continue;
            if (!OpenHomeTrash(home, trash, failure)) {
                keep(failure);
                continue;
            }
        } else if (!OpenTopTrash(TopDirectory(real, st.st_dev), trash, failure)) {
            keep(failure);
            continue;
        }
        DosError error = DosError::kNone;
        switch (PlaceInTrash(trash, folder.Get(), name, hostPath, original, now, trashed, failure,
                             error)) {
            case Placed::kDone:
                return DosError::kNone;
            case Placed::kFailed:
                return error;
            case Placed::kTryAnother:
                keep(failure);
                break;
        }
    }
    const DosError error = first.error != DosError::kNone ? first.error : DosError::kAccessDenied;
    NoteCause({error, first.system, Refusal::kNoTrash});
    return error;
}

DosError RestoreFromTrash(const TrashedFile& trashed, const std::string& hostPath) {
    if (trashed.hostPath.empty()) {
        NoteCause({DosError::kInvalidParameter, 0});
        return DosError::kInvalidParameter;
    }
    const std::string from = HostBaseName(trashed.hostPath);
    const std::string to = HostBaseName(hostPath);
    const Descriptor source(OpenDirectory(ParentOf(trashed.hostPath)));
    if (!source.Valid()) return detail::HostCallError(errno, trashed.hostPath);
    const Descriptor target(OpenDirectory(ParentOf(hostPath)));
    if (!target.Valid()) return detail::HostCallError(errno, hostPath);
    if (to.empty()) return DosErrorFromErrno(EISDIR);
    detail::NameChange back(hostPath);
    const DosError error = MoveNoReplace(source.Get(), from, target.Get(), to, trashed.hostPath);
    if (error != DosError::kNone) return error;
    back.Added();
    // The file is back; a .trashinfo left behind only shows as an empty
    // entry in the trash.
    if (!trashed.infoPath.empty()) ::unlink(trashed.infoPath.c_str());
    return DosError::kNone;
}

}  // namespace platform
