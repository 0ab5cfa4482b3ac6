// First/next directory search: a sorted snapshot of the matching entries,
// taken at First, so searches stay independent of each other.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "attribute_bits.h"
#include "beneath.h"
#include "drive_root.h"
#include "drive_state.h"
#include "errno_mapping.h"
#include "platform/cause.h"
#include "platform/directory.h"
#include "platform/dos_error.h"
#include "platform/dos_text.h"
#include "platform/drives.h"
#include "platform/host_path.h"
#include "platform/replacement.h"
#include "search_pattern.h"
#include "search_rules.h"

namespace platform {

namespace {

bool HasWildcard(std::string_view name) {
    return name.find_first_of("*?") != std::string_view::npos;
}

// Collects the entries of one open directory that pass the name pattern and
// the attribute filter.
class Collector {
  public:
    Collector(const detail::DriveState& state, int drive, const std::string& host, uint8_t filter,
              SearchDetail detail, std::vector<FindEntry>& out, std::vector<std::string>& unnamable,
              std::vector<std::string>& reserved)
        : state_(state),
          drive_(drive),
          filter_(filter),
          detail_(detail),
          path_(HostJoin(host, "")),
          out_(out),
          unnamable_(unnamable),
          reserved_(reserved) {
        base_ = path_.size();
    }

    // name is an entry of the directory open as dirFd; type its d_type.
    void Add(int dirFd, std::string_view name, unsigned char type) {
        if (name.find_first_of("\\:") != std::string_view::npos) {
            // Told apart from what the filter keeps out by what costs no call:
            // a caller is told only of entries it would have been given.
            if (!detail::PassesDirectoryBit(type == DT_DIR, filter_)) return;
            if (name.front() == '.' && (filter_ & kAttrHidden) == 0) return;
            unnamable_.emplace_back(name);
            return;
        }
        if (IsReplacementName(name)) {
            // Named like the temporary copies: never an entry of a walk, but
            // named, so that a user's file of that name is not lost from view.
            if (!detail::PassesDirectoryBit(type == DT_DIR, filter_)) return;
            reserved_.emplace_back(name);
            return;
        }
        path_.resize(base_);
        path_ += name;
        const char* entryName = path_.c_str() + base_;
        struct stat st {};
        Stored stored;
        bool link = false;
        if (type == DT_DIR || type == DT_REG) {
            // The filter is decided before the stat where it can be: the
            // directory bit from the entry type, hidden and system from the name
            // and the stored record. Most excluded entries then cost nothing.
            if (!detail::PassesDirectoryBit(type == DT_DIR, filter_)) return;
            stored = ReadStored(dirFd, entryName);
            uint8_t guarded = type == DT_DIR ? kAttrDirectory : 0;
            if (name.front() == '.') guarded |= kAttrHidden;
            if (stored.present) guarded = detail::MergeDosAttrib(guarded, stored.value);
            if (!detail::PassesAttributeFilter(guarded, filter_)) return;
            if (type == DT_REG && detail_ == SearchDetail::kNamesAndKinds) {
                st.st_mode = S_IFREG | S_IWUSR;  // kind only: nothing else is asked
            } else {
                if (::fstatat(dirFd, entryName, &st, AT_SYMLINK_NOFOLLOW) != 0) return;
                if (S_ISLNK(st.st_mode)) return;  // replaced meanwhile
            }
        } else {
            if (::fstatat(dirFd, entryName, &st, AT_SYMLINK_NOFOLLOW) != 0) return;
            if (S_ISLNK(st.st_mode)) {
                // A link shows as what it leads to, and only when that stays on the drive.
                if (!detail::StaysInsideDrive(state_, drive_, path_)) return;
                if (::stat(path_.c_str(), &st) != 0) return;
                link = true;
            }
            stored = ReadStored(dirFd, entryName);
        }
        Push(name, st, stored, link);
    }

    // "." or "..", standing for the directory at hostPath.
    void AddDot(std::string_view name, const std::string& hostPath) {
        struct stat st {};
        if (::stat(hostPath.c_str(), &st) != 0) return;
        Stored stored;
        if (xattrs_) Note(detail::ReadDosAttrib(hostPath.c_str(), stored.value), stored);
        Push(name, st, stored);
    }

    // ".", standing for the directory open as dirFd (at hostPath): asked
    // through the descriptor, without looking the path up again.
    void AddSelf(int dirFd, const std::string& hostPath) {
        struct stat st {};
        if (::fstat(dirFd, &st) != 0) return;
        Stored stored;
        if (xattrs_)
            Note(detail::ReadDosAttribAt(dirFd, ".", hostPath.c_str(), stored.value), stored);
        Push(".", st, stored);
    }

  private:
    struct Stored {
        bool present = false;
        uint8_t value = 0;
    };

    // user.DOSATTRIB, asked no more once the file system has said it keeps
    // none (all entries of one directory live on one file system).
    Stored ReadStored(int dirFd, const char* name) {
        Stored stored;
        if (xattrs_)
            Note(detail::ReadDosAttribAt(dirFd, name, path_.c_str(), stored.value), stored);
        return stored;
    }

    void Note(detail::DosAttribRead read, Stored& stored) {
        if (read == detail::DosAttribRead::kPresent) stored.present = true;
        if (read == detail::DosAttribRead::kUnsupported) xattrs_ = false;
    }

    void Push(std::string_view name, const struct stat& st, Stored stored, bool link = false) {
        uint8_t attributes = detail::NaturalAttributes(st, name);
        if (stored.present) attributes = detail::MergeDosAttrib(attributes, stored.value);
        if (!detail::PassesAttributeFilter(attributes, filter_)) return;
        FindEntry entry;
        entry.name.assign(name);
        entry.attributes = attributes;
        entry.symbolicLink = link;
        const bool kindOnly = S_ISREG(st.st_mode) && detail_ == SearchDetail::kNamesAndKinds;
        if (!kindOnly) entry.stamp = PackTime(st.st_mtime);
        entry.size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size);
        out_.push_back(std::move(entry));
    }

    const detail::DriveState& state_;
    int drive_;
    uint8_t filter_;
    SearchDetail detail_;
    std::string path_;
    size_t base_ = 0;
    bool xattrs_ = true;
    std::vector<FindEntry>& out_;
    std::vector<std::string>& unnamable_;
    std::vector<std::string>& reserved_;
};

// Opens the directory to search for reading: one openat2 below the root when
// it is named as it is on disk, else resolved component by component.
DosError OpenDirectory(const std::string& directory, ResolvedPath& resolved, int& fd) {
    DosError error = DosError::kNone;
    const auto lexical = detail::Lexical(directory, error);
    if (!lexical) return error;
    if (!lexical->components.empty()) {
        detail::DriveState& state = detail::State();
        const std::string relative = detail::HostRelative(lexical->components);
        fd = detail::OpenBeneath(state, lexical->drive, relative.c_str(), O_RDONLY | O_DIRECTORY);
        if (fd >= 0) {
            const std::string& root = state.table.roots[static_cast<size_t>(lexical->drive)];
            resolved.drive = lexical->drive;
            resolved.dos = detail::DriveDosPath(lexical->drive, lexical->components);
            resolved.host = detail::DriveHostPath(root, relative);
            return DosError::kNone;
        }
    }
    auto found = ResolvePath(directory, &error);
    if (!found) return error;
    resolved = std::move(*found);
    fd = ::open(resolved.host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) return DosError::kNone;
    if (errno == ENOENT || errno == ENOTDIR) {
        // DOS says only "path not found"; the system's word tells a missing
        // folder from a file in its place.
        NoteCause({DosError::kPathNotFound, errno});
        return DosError::kPathNotFound;
    }
    return DosErrorFromErrno(errno);
}

}  // namespace

DosError DirectorySearch::First(std::string_view pattern, uint8_t filter, FindEntry& entry,
                                SearchDetail detail) {
    if (const DosError refused = Restart(pattern); refused != DosError::kNone) return refused;
    const auto [directory, namePattern] = detail::SplitSearchPattern(pattern);
    // Room for a typical folder at once, instead of growing from nothing.
    if (HasWildcard(namePattern)) entries_.reserve(64);

    ResolvedPath resolved;
    int dirFd = -1;
    if (const DosError error = OpenDirectory(directory, resolved, dirFd); error != DosError::kNone)
        return error;
    if (namePattern.empty()) {
        ::close(dirFd);
        return DosError::kNoMoreFiles;
    }
    const detail::DriveState& state = detail::State();
    Collector collect(state, resolved.drive, resolved.host, filter, detail, entries_, unnamable_,
                      reserved_);

    // DOS shows "." and ".." in every directory but a root, first.
    const bool isRoot = IsDriveRoot(resolved);
    if (!isRoot && (filter & kAttrDirectory) != 0) {
        if (MatchesWildcard(namePattern, ".")) collect.AddSelf(dirFd, resolved.host);
        if (MatchesWildcard(namePattern, "..")) collect.AddDot("..", HostParent(resolved.host));
    }
    const size_t dots = entries_.size();

    struct stat st {};
    const bool literal = !HasWildcard(namePattern) && namePattern != "." && namePattern != "..";
    if (literal &&
        ::fstatat(dirFd, std::string(namePattern).c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        // An exact name needs no scan.
        collect.Add(dirFd, namePattern, DT_UNKNOWN);
    } else {
        alignas(8) char buffer[32768];
        for (;;) {
            const ssize_t length = ::getdents64(dirFd, buffer, sizeof buffer);
            if (length <= 0) break;
            for (ssize_t at = 0; at < length;) {
                const auto* item = reinterpret_cast<const struct dirent64*>(buffer + at);
                at += item->d_reclen;
                const std::string_view name(item->d_name);
                if (name == "." || name == "..") continue;
                if (!MatchesWildcard(namePattern, name)) continue;
                collect.Add(dirFd, name, item->d_type);
            }
        }
    }
    ::close(dirFd);

    return Finish(dots, entry);
}

}  // namespace platform
