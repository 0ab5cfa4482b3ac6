// Whether a folder lies on FAT: the kernel's drivers by their magic number,
// a FUSE mount by the type its mount table entry gives (fuse.fusefat).
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/vfs.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "platform/cause.h"
#include "platform/drives.h"
#include "platform/fat_names.h"

namespace platform {

namespace {

constexpr unsigned long kExfatMagic = 0x2011BAB0;  // not in every linux/magic.h

bool IsFatType(std::string_view type) {
    if (type == "vfat" || type == "msdos" || type == "exfat") return true;
    // fuse.fusefat, fuse.exfat: the subtype names the file system served.
    return type.starts_with("fuse.") && type.find("fat", 5) != std::string_view::npos;
}

// The type in the mount table of the mount whose device is dev.
bool MountedAsFat(dev_t dev) {
    std::ifstream table("/proc/self/mountinfo");
    const std::string wanted = std::to_string(major(dev)) + ":" + std::to_string(minor(dev));
    std::string line;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string id, parent, device;
        if (!(fields >> id >> parent >> device) || device != wanted) continue;
        const size_t dash = line.find(" - ");
        if (dash == std::string::npos) continue;
        std::istringstream tail(line.substr(dash + 3));
        std::string type;
        tail >> type;
        return IsFatType(type);
    }
    return false;
}

// Whether the existing folder host lies on FAT; nullopt when there is no
// such folder to ask.
std::optional<bool> FatAt(const std::string& host) {
    struct statfs fs {};
    if (::statfs(host.c_str(), &fs) != 0) return std::nullopt;
    const auto type = static_cast<unsigned long>(fs.f_type);
    if (type == MSDOS_SUPER_MAGIC || type == kExfatMagic) return true;
    if (type != FUSE_SUPER_MAGIC) return false;
    struct stat st {};
    return ::stat(host.c_str(), &st) == 0 && MountedAsFat(st.st_dev);
}

}  // namespace

bool OnFatFileSystem(std::string_view dosPath) {
    // Looking for the deepest folder that exists meets missing ones on the
    // way: their cause is no one's.
    const Cause kept = LastCause();
    std::string path(dosPath);
    bool fat = false;
    for (;;) {
        const size_t cut = path.find_last_of('\\');
        if (cut == std::string::npos || cut < 2) break;
        path.resize(cut);
        if (path.size() == 2) path += '\\';
        // Resolution keeps missing folders by name: the file system says
        // which of them exist.
        const std::optional<ResolvedPath> resolved = ResolvePath(path);
        const std::optional<bool> answer =
            resolved && !resolved->lastMissing ? FatAt(resolved->host) : std::nullopt;
        if (answer) {
            fat = *answer;
            break;
        }
        if (path.size() <= 3) break;
    }
    NoteCause(kept);
    return fat;
}

}  // namespace platform
