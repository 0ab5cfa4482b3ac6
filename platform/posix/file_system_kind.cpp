#include "file_system_kind.h"

#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/vfs.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "beneath.h"

namespace platform::detail {

namespace {

// Not in every linux/magic.h.
constexpr unsigned long kExfatMagic = 0x2011BAB0UL;

// The file system type /proc/self/mountinfo gives the mount of device dev
// ("vfat", "fuse.fusefat"); empty when it cannot be read.
std::string MountType(dev_t dev) {
    std::FILE* file = std::fopen("/proc/self/mountinfo", "re");
    if (file == nullptr) return {};
    std::string type;
    char line[4096];
    while (std::fgets(line, sizeof line, file) != nullptr) {
        // "36 35 98:0 /mnt1 /mnt2 rw,noatime master:1 - ext3 /dev/root rw"
        unsigned id = 0;
        unsigned parent = 0;
        unsigned major = 0;
        unsigned minor = 0;
        if (std::sscanf(line, "%u %u %u:%u", &id, &parent, &major, &minor) != 4) continue;
        if (major != ::major(dev) || minor != ::minor(dev)) continue;
        const char* dash = std::strstr(line, " - ");
        if (dash == nullptr) continue;
        const char* start = dash + 3;
        const char* end = std::strchr(start, ' ');
        type.assign(start, end != nullptr ? static_cast<size_t>(end - start) : std::strlen(start));
        break;
    }
    std::fclose(file);
    return type;
}

// Folders and devices asked about since the last ForgetFolderFacts; a walk
// visits few at a time, so the maps are emptied when they grow large.
constexpr size_t kMaxKept = 256;
std::unordered_map<std::string, unsigned long> g_folderTypes;
std::unordered_map<dev_t, bool> g_changeTimes;
std::mutex g_keptLock;  // streams may be asked from worker threads

}  // namespace

unsigned long FileSystemAt(const std::string& folder) {
    const std::lock_guard<std::mutex> lock(g_keptLock);
    const auto kept = g_folderTypes.find(folder);
    if (kept != g_folderTypes.end()) return kept->second;
    struct statfs fs {};
    if (::statfs(folder.c_str(), &fs) != 0) return 0;
    const auto type = static_cast<unsigned long>(fs.f_type);
    try {
        if (g_folderTypes.size() >= kMaxKept) g_folderTypes.clear();
        g_folderTypes.emplace(folder, type);
    } catch (...) {
        g_folderTypes.clear();  // not kept: asked again next time
    }
    return type;
}

unsigned long FileSystemOf(int fd) {
    struct statfs fs {};
    return ::fstatfs(fd, &fs) == 0 ? static_cast<unsigned long>(fs.f_type) : 0;
}

bool KeepsTimeOnRename(unsigned long type) {
    return type == TMPFS_MAGIC || type == EXT4_SUPER_MAGIC || type == XFS_SUPER_MAGIC ||
           type == BTRFS_SUPER_MAGIC;
}

// The nearest component of folder's path that has letters and lies on the
// same file system below another folder of it: the name with its letters'
// case turned over finds an entry only where case folds. Nothing is created:
// on FUSE even a probe file would be hidden by a rename when removed. Inode
// numbers cannot settle it (FUSE may number each name it was asked for); a
// folder beside it named in the other case, which would also answer, leads
// only to writing in place, which is safe anywhere. True when no component
// can tell (the folder is the root of its file system, say).
bool FoldsCase(const std::string& folder) {
    struct stat own {};
    if (::stat(folder.c_str(), &own) != 0) return true;
    for (std::string path = folder; path.size() > 1;) {
        const size_t cut = path.rfind('/');
        if (cut == std::string::npos) break;
        std::string parent = cut == 0 ? "/" : path.substr(0, cut);
        struct stat st {};
        if (::stat(parent.c_str(), &st) != 0 || st.st_dev != own.st_dev) break;
        const std::string turned = TurnedCase(path, cut + 1);
        if (turned != path) return ::lstat(turned.c_str(), &st) == 0;
        path = std::move(parent);
    }
    return true;
}

bool HoldsRights(int fd) {
    const unsigned long type = FileSystemOf(fd);
    if (type == MSDOS_SUPER_MAGIC || type == kExfatMagic) return false;
    if (type != FUSE_SUPER_MAGIC) return true;
    // FUSE says nothing of what lies behind it but the mount's type name.
    struct stat st {};
    if (::fstat(fd, &st) != 0) return true;
    const std::string mount = MountType(st.st_dev);
    return mount.find("fat") == std::string::npos;
}

bool KeepsChangeTime(int fd, dev_t dev) {
    const std::lock_guard<std::mutex> lock(g_keptLock);
    const auto kept = g_changeTimes.find(dev);
    if (kept != g_changeTimes.end()) return kept->second;
    const unsigned long type = FileSystemOf(fd);
    const bool keeps = type != 0 && HoldsRights(fd);
    try {
        if (g_changeTimes.size() >= kMaxKept) g_changeTimes.clear();
        g_changeTimes.emplace(dev, keeps);
    } catch (...) {
        g_changeTimes.clear();
    }
    return keeps;
}

void ForgetFolderFacts() noexcept {
    const std::lock_guard<std::mutex> lock(g_keptLock);
    g_folderTypes.clear();
    g_changeTimes.clear();
}

}  // namespace platform::detail
