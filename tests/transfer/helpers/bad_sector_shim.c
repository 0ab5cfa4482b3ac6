/* Preloaded into a process under test, this makes one file's bad sector:
 * read() on the file named by BAD_SECTOR_FILE (a host path) fails with EIO
 * from byte BAD_SECTOR_AT on. A read that starts before that byte gets the
 * good part first, as a disk delivers it, and the next read fails. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

typedef ssize_t (*ReadFunction)(int, void*, size_t);

static int IsBadFile(int fd) {
    const char* path = getenv("BAD_SECTOR_FILE");
    struct stat wanted;
    struct stat open;
    if (path == NULL || stat(path, &wanted) != 0 || fstat(fd, &open) != 0) return 0;
    return wanted.st_dev == open.st_dev && wanted.st_ino == open.st_ino;
}

ssize_t read(int fd, void* buffer, size_t count) {
    static ReadFunction real = NULL;
    if (real == NULL) real = (ReadFunction)dlsym(RTLD_NEXT, "read");
    if (count > 0 && IsBadFile(fd)) {
        const char* at = getenv("BAD_SECTOR_AT");
        const off_t bad = at != NULL ? (off_t)strtoll(at, NULL, 10) : 0;
        const off_t position = lseek(fd, 0, SEEK_CUR);
        if (position >= bad) {
            errno = EIO;
            return -1;
        }
        if (position + (off_t)count > bad) count = (size_t)(bad - position);
    }
    return real(fd, buffer, count);
}
