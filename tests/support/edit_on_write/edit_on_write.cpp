// An LD_PRELOAD shim that makes races with a running program deterministic.
// It watches the program's writes and, at a chosen write to a chosen file,
// either edits another file (as a user saving a document would, mid-command)
// or kills the program (as a power cut or Ctrl-C would, mid-copy).
//
// Configured by the environment, read once when the shim is loaded:
//
//   KWTEST_EDIT_WHEN   substring of the path of the file written to; the edit
//                      happens just before the matching write (only once)
//   KWTEST_EDIT_AT     the how-manieth matching write (default 1)
//   KWTEST_EDIT_FILE   host path of the file to edit
//   KWTEST_EDIT_TEXT   the bytes to put there, or
//   KWTEST_EDIT_FROM   a host file whose bytes to put there (for large edits)
//   KWTEST_EDIT_MODE   "overwrite" (default: the same file, rewritten from its
//                      start and cut to length), "replace" (removed and made
//                      anew, as an editor saves; the way to change a file's
//                      size on FUSE FAT, which loses the bytes of a file grown
//                      in place), "append", or "swap": the folder
//                      KWTEST_EDIT_FILE is renamed to its name plus ".old"
//                      and a link to KWTEST_EDIT_TEXT takes its place
//   KWTEST_EDIT_KEEP_STAMP  "1": give the file its previous times back
//
//   KWTEST_KILL_WHEN   substring of a path: the process kills itself (SIGKILL)
//   KWTEST_KILL_AT     at the how-manieth write to a matching file (default 1),
//                      before that write reaches the file
//
//   KWTEST_FIRED       host path of a log: one line per thing done ("edit PATH"
//                      or "kill PATH", PATH the file being written), so that a
//                      test can tell its race really happened
//
// Hooks write, pwrite, pwrite64, writev, pwritev and copy_file_range. The real
// work is done with raw system calls (never through the hooked functions, so
// the shim never re-enters itself) and without allocating, so the hook is safe
// on any thread and in any state the program is in.
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

namespace {

constexpr size_t kPathMax = 4096;

struct Config {
    char editWhen[kPathMax] = {};
    long editAt = 1;
    char editFile[kPathMax] = {};
    const char* editText = nullptr;  // points into the environment
    size_t editTextSize = 0;
    char editFrom[kPathMax] = {};
    bool append = false;
    bool replace = false;
    bool swap = false;
    bool keepStamp = false;
    char killWhen[kPathMax] = {};
    long killAt = 1;
    char fired[kPathMax] = {};
};

Config config;
bool armedEdit = false;
bool armedKill = false;
long editSeen = 0;  // matching writes so far (atomic)
long killSeen = 0;  // matching writes so far (atomic)
int editDone = 0;   // set once the edit was claimed (atomic)

void CopyText(char* to, const char* from) {
    if (from == nullptr) return;
    strncpy(to, from, kPathMax - 1);
    to[kPathMax - 1] = '\0';
}

long Number(const char* text, long fallback) {
    if (text == nullptr || *text == '\0') return fallback;
    const long value = strtol(text, nullptr, 10);
    return value > 0 ? value : fallback;
}

__attribute__((constructor)) void ReadConfig() {
    CopyText(config.editWhen, getenv("KWTEST_EDIT_WHEN"));
    config.editAt = Number(getenv("KWTEST_EDIT_AT"), 1);
    CopyText(config.editFile, getenv("KWTEST_EDIT_FILE"));
    config.editText = getenv("KWTEST_EDIT_TEXT");
    config.editTextSize = config.editText != nullptr ? strlen(config.editText) : 0;
    CopyText(config.editFrom, getenv("KWTEST_EDIT_FROM"));
    const char* mode = getenv("KWTEST_EDIT_MODE");
    config.append = mode != nullptr && strcmp(mode, "append") == 0;
    config.replace = mode != nullptr && strcmp(mode, "replace") == 0;
    config.swap = mode != nullptr && strcmp(mode, "swap") == 0;
    const char* keep = getenv("KWTEST_EDIT_KEEP_STAMP");
    config.keepStamp = keep != nullptr && strcmp(keep, "1") == 0;
    CopyText(config.killWhen, getenv("KWTEST_KILL_WHEN"));
    config.killAt = Number(getenv("KWTEST_KILL_AT"), 1);
    CopyText(config.fired, getenv("KWTEST_FIRED"));
    armedEdit = config.editWhen[0] != '\0' && config.editFile[0] != '\0' &&
                (config.editText != nullptr || config.editFrom[0] != '\0');
    armedKill = config.killWhen[0] != '\0';
}

// Raw calls: nothing here goes through a hooked function.
long RawWrite(int fd, const void* data, size_t size) {
    return syscall(SYS_write, fd, data, size);
}
int RawOpen(const char* path, int flags, mode_t mode = 0) {
    return static_cast<int>(syscall(SYS_openat, AT_FDCWD, path, flags | O_CLOEXEC, mode));
}
void RawClose(int fd) {
    syscall(SYS_close, fd);
}

void WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const long done = RawWrite(fd, data, size);
        if (done <= 0) return;
        data += done;
        size -= static_cast<size_t>(done);
    }
}

// The path behind a descriptor; false for anything without one.
bool PathOf(int fd, char* path) {
    char link[64] = "/proc/self/fd/";
    char digits[24];
    int count = 0;
    for (unsigned value = static_cast<unsigned>(fd); count == 0 || value != 0; value /= 10)
        digits[count++] = static_cast<char>('0' + value % 10);
    size_t at = strlen(link);
    while (count > 0) link[at++] = digits[--count];
    link[at] = '\0';
    const long size = syscall(SYS_readlinkat, AT_FDCWD, link, path, kPathMax - 1);
    if (size <= 0) return false;
    path[size] = '\0';
    return path[0] == '/';
}

void Log(const char* what, const char* path) {
    if (config.fired[0] == '\0') return;
    const int fd = RawOpen(config.fired, O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (fd < 0) return;
    WriteAll(fd, what, strlen(what));
    WriteAll(fd, " ", 1);
    WriteAll(fd, path, strlen(path));
    WriteAll(fd, "\n", 1);
    RawClose(fd);
}

void Swap() {
    char moved[kPathMax + 8];
    const size_t size = strlen(config.editFile);
    memcpy(moved, config.editFile, size);
    memcpy(moved + size, ".old", 5);
    if (syscall(SYS_renameat, AT_FDCWD, config.editFile, AT_FDCWD, moved) == 0 &&
        config.editText != nullptr)
        syscall(SYS_symlinkat, config.editText, AT_FDCWD, config.editFile);
}

void Edit() {
    if (config.swap) {
        Swap();
        return;
    }
    struct stat before {};
    const bool hadStamp = syscall(SYS_newfstatat, AT_FDCWD, config.editFile, &before, 0) == 0;
    // Overwritten from the start and cut to length afterwards, not truncated
    // first: a reader never sees the file empty, and FUSE FAT (which keeps a
    // truncated file's old size) is not asked to truncate and grow again.
    if (config.replace) syscall(SYS_unlinkat, AT_FDCWD, config.editFile, 0);
    const int flags = O_WRONLY | O_CREAT | (config.append ? O_APPEND : 0);
    const int fd = RawOpen(config.editFile, flags, 0644);
    if (fd < 0) return;
    size_t written = 0;
    if (config.editText != nullptr) {
        WriteAll(fd, config.editText, config.editTextSize);
        written = config.editTextSize;
    } else {
        const int from = RawOpen(config.editFrom, O_RDONLY);
        char buffer[16384];
        long got;
        while (from >= 0 && (got = syscall(SYS_read, from, buffer, sizeof buffer)) > 0) {
            WriteAll(fd, buffer, static_cast<size_t>(got));
            written += static_cast<size_t>(got);
        }
        if (from >= 0) RawClose(from);
    }
    if (!config.append && !config.replace) syscall(SYS_ftruncate, fd, static_cast<off_t>(written));
    if (config.keepStamp && hadStamp) {
        const struct timespec times[2] = {before.st_atim, before.st_mtim};
        syscall(SYS_utimensat, fd, nullptr, times, 0);
    }
    RawClose(fd);
}

// Called before every write: does what the environment asked, once.
void BeforeWrite(int fd) {
    if (!armedEdit && !armedKill) return;
    char path[kPathMax];
    if (!PathOf(fd, path)) return;
    if (armedKill && strstr(path, config.killWhen) != nullptr &&
        __atomic_add_fetch(&killSeen, 1, __ATOMIC_SEQ_CST) == config.killAt) {
        Log("kill", path);
        syscall(SYS_kill, syscall(SYS_getpid), SIGKILL);
    }
    if (armedEdit && __atomic_load_n(&editDone, __ATOMIC_SEQ_CST) == 0 &&
        strstr(path, config.editWhen) != nullptr &&
        __atomic_add_fetch(&editSeen, 1, __ATOMIC_SEQ_CST) == config.editAt &&
        __atomic_exchange_n(&editDone, 1, __ATOMIC_SEQ_CST) == 0) {
        Edit();
        Log("edit", path);
    }
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) ssize_t write(int fd, const void* data, size_t size) {
    BeforeWrite(fd);
    return syscall(SYS_write, fd, data, size);
}

__attribute__((visibility("default"))) ssize_t pwrite(int fd, const void* data, size_t size,
                                                      off_t offset) {
    BeforeWrite(fd);
    return syscall(SYS_pwrite64, fd, data, size, offset);
}

__attribute__((visibility("default"))) ssize_t pwrite64(int fd, const void* data, size_t size,
                                                        off_t offset) {
    BeforeWrite(fd);
    return syscall(SYS_pwrite64, fd, data, size, offset);
}

__attribute__((visibility("default"))) ssize_t writev(int fd, const struct iovec* parts,
                                                      int count) {
    BeforeWrite(fd);
    return syscall(SYS_writev, fd, parts, count);
}

__attribute__((visibility("default"))) ssize_t pwritev(int fd, const struct iovec* parts, int count,
                                                       off_t offset) {
    BeforeWrite(fd);
    // The kernel takes the offset as two halves.
    return syscall(SYS_pwritev, fd, parts, count, offset, 0);
}

__attribute__((visibility("default"))) ssize_t copy_file_range(int in, off_t* inOffset, int out,
                                                               off_t* outOffset, size_t size,
                                                               unsigned flags) {
    BeforeWrite(out);
    return syscall(SYS_copy_file_range, in, inOffset, out, outOffset, size, flags);
}

}  // extern "C"
