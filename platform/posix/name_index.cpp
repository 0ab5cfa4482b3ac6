// Case-insensitive lookups in a directory: a scan for small directories, an
// index of the names for large ones (see name_index.h).
#include "name_index.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>

#include "file_system_kind.h"
#include "platform/dos_text.h"
#include "platform/host_path.h"

namespace platform::detail {

namespace {

struct FoldHash {
    size_t operator()(std::string_view name) const noexcept {
        uint64_t hash = 1469598103934665603ull;  // FNV-1a over the folded bytes
        for (const char c : name) {
            hash ^= static_cast<unsigned char>(AsciiUpper(c));
            hash *= 1099511628211ull;
        }
        return static_cast<size_t>(hash);
    }
};

struct FoldEqual {
    bool operator()(std::string_view a, std::string_view b) const noexcept {
        return EqualIgnoringCase(a, b);
    }
};

// A directory with fewer names is scanned for every lookup: a scan of it costs
// no more than keeping an index up to date.
constexpr size_t kIndexFrom = 128;
// Indexes kept at once; the least recently used goes first.
constexpr size_t kMaxIndexes = 8;

struct Index {
    dev_t device = 0;
    ino_t inode = 0;
    struct timespec changed {};
    std::unordered_multiset<std::string, FoldHash, FoldEqual> names;
    uint64_t lastUse = 0;

    bool Matches(const struct stat& st) const noexcept {
        return st.st_dev == device && st.st_ino == inode && st.st_ctim.tv_sec == changed.tv_sec &&
               st.st_ctim.tv_nsec == changed.tv_nsec;
    }
    void Take(const struct stat& st) noexcept {
        device = st.st_dev;
        inode = st.st_ino;
        changed = st.st_ctim;
    }
};

// Keyed by the directory's host path as lookups build it.
std::unordered_map<std::string, Index> g_indexes;
uint64_t g_uses = 0;
// The last large directory scanned without an index: a second lookup there
// builds one, so a single lookup in a large directory costs one scan only.
std::string g_seenLarge;

Index* Lookup(const std::string& directory) {
    const auto it = g_indexes.find(directory);
    if (it == g_indexes.end()) return nullptr;
    it->second.lastUse = ++g_uses;
    return &it->second;
}

Index& Make(const std::string& directory) {
    if (g_indexes.size() >= kMaxIndexes && g_indexes.find(directory) == g_indexes.end()) {
        auto oldest = g_indexes.begin();
        for (auto it = g_indexes.begin(); it != g_indexes.end(); ++it)
            if (it->second.lastUse < oldest->second.lastUse) oldest = it;
        g_indexes.erase(oldest);
    }
    Index& index = g_indexes[directory];
    index = Index();
    index.lastUse = ++g_uses;
    return index;
}

// Calls visit(name) for every entry of the open directory but "." and "..",
// from its start; the number of entries seen.
template <typename Visit>
size_t Scan(int dirFd, Visit&& visit) {
    alignas(8) char buffer[32768];
    size_t count = 0;
    for (;;) {
        const ssize_t length = ::getdents64(dirFd, buffer, sizeof buffer);
        if (length <= 0) break;
        for (ssize_t at = 0; at < length;) {
            const auto* entry = reinterpret_cast<const struct dirent64*>(buffer + at);
            at += entry->d_reclen;
            const std::string_view name(entry->d_name);
            if (name == "." || name == "..") continue;
            ++count;
            visit(name);
        }
    }
    return count;
}

bool Smallest(const Index& index, std::string_view name, std::string& found) {
    const auto [first, last] = index.names.equal_range(std::string(name));
    if (first == last) return false;
    auto best = first;
    for (auto it = first; it != last; ++it)
        if (*it < *best) best = it;
    found = *best;
    return true;
}

// Indexes the open directory (at its start), taking the change time first,
// so that a change during the scan shows at the next check. Null when the
// directory cannot be asked (nothing is read then).
Index* Build(int dirFd, const std::string& directory) {
    struct stat st {};
    if (::fstat(dirFd, &st) != 0) return nullptr;
    Index& index = Make(directory);
    index.Take(st);
    index.names.reserve(kIndexFrom * 2);
    Scan(dirFd, [&](std::string_view entry) { index.names.emplace(entry); });
    return &index;
}

}  // namespace

bool FindIgnoringCaseIn(int dirFd, const std::string& directory, std::string_view name,
                        std::string& found) {
    if (Index* index = Lookup(directory)) {
        struct stat st {};
        if (::fstat(dirFd, &st) == 0 && index->Matches(st)) {
            if (!Smallest(*index, name, found)) return false;
            struct stat entry {};
            if (::fstatat(dirFd, found.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0) return true;
        }
        g_indexes.erase(directory);  // changed by someone else: read again
    }
    if (g_seenLarge == directory) {
        g_seenLarge.clear();
        if (const Index* index = Build(dirFd, directory)) return Smallest(*index, name, found);
    }
    bool any = false;
    const size_t count = Scan(dirFd, [&](std::string_view candidate) {
        if (!EqualIgnoringCase(candidate, name)) return;
        if (!any || candidate < found) found.assign(candidate);
        any = true;
    });
    if (count >= kIndexFrom) g_seenLarge = directory;
    return any;
}

std::vector<std::string> NamesAlikeIn(int dirFd, std::string_view name) {
    std::vector<std::string> names;
    Scan(dirFd, [&](std::string_view candidate) {
        if (EqualIgnoringCase(candidate, name)) names.emplace_back(candidate);
    });
    std::sort(names.begin(), names.end());
    return names;
}

NameChange::NameChange(std::string_view hostPath) {
    if (g_indexes.empty()) return;  // the usual case: nothing to keep, nothing copied
    hostPath_.assign(hostPath);
    const size_t slash = hostPath_.rfind('/');
    if (slash == std::string::npos) return;
    directory_ = HostParent(hostPath_);
    name_ = std::string_view(hostPath_).substr(slash + 1);
    Index* index = Lookup(directory_);
    if (index == nullptr) return;
    struct stat st {};
    if (::stat(directory_.c_str(), &st) != 0 || !index->Matches(st)) {
        g_indexes.erase(directory_);
        return;
    }
    tracked_ = true;
}

void NameChange::Added() noexcept {
    After(true);
}

void NameChange::Removed() noexcept {
    After(false);
}

void NameChange::RenamedTo(std::string_view newHostPath, bool adds) noexcept {
    if (g_indexes.empty()) return;  // the usual case: no index to follow the change
    const size_t slash = newHostPath.rfind('/');
    const std::string newDirectory = HostParent(newHostPath);
    if (!tracked_ || slash == std::string_view::npos || newDirectory != directory_) {
        // Not the case the one check covers: an index the new name would
        // touch is dropped, which is always safe.
        try {
            if (slash != std::string_view::npos) g_indexes.erase(newDirectory);
        } catch (...) {
            g_indexes.clear();
        }
        Removed();
        return;
    }
    const std::string_view newName = newHostPath.substr(slash + 1);
    if (!adds) {
        Removed();
        return;
    }
    After(false, newName);
}

void NameChange::After(bool added, std::string_view newName) noexcept {
    if (!tracked_) return;
    tracked_ = false;
    Index* index = Lookup(directory_);
    if (index == nullptr) return;
    struct stat st {};
    if (::stat(directory_.c_str(), &st) != 0 || st.st_dev != index->device ||
        st.st_ino != index->inode) {
        g_indexes.erase(directory_);
        return;
    }
    try {
        if (added) {
            index->names.emplace(name_);
        } else {
            const auto [first, last] = index->names.equal_range(std::string(name_));
            for (auto it = first; it != last; ++it) {
                if (*it == name_) {
                    index->names.erase(it);
                    break;
                }
            }
            if (!newName.empty()) index->names.emplace(newName);
        }
    } catch (...) {
        g_indexes.erase(directory_);
        return;
    }
    index->Take(st);
}

void DropNameIndexes() noexcept {
    g_indexes.clear();
    g_seenLarge.clear();
    ForgetFolderFacts();
}

}  // namespace platform::detail
