// Held directories on Windows: the directory's DOS path, held by a handle
// that keeps it from being renamed or removed meanwhile, and files opened,
// made, moved and removed by the joined path, on the calling thread only.
#include "platform/held_directory.h"

#include "win32.h"

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "file_handle.h"
#include "file_times.h"
#include "platform/directory.h"
#include "platform/host_path.h"
#include "platform/host_path_text.h"
#include "platform/stream.h"
#include "system_text.h"

namespace platform {

namespace {

// Reads and writes go in pieces of at most this many bytes (64 KiB), and SameContents compares
// files one piece of this size at a time.
constexpr size_t kBlock = 64 * 1024;

bool IsLink(DWORD attributes) {
    return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// The reparse bit is tested before the directory and device bits, so a linked folder reports
// kLink, not kDirectory.
HeldEntry::Kind KindOf(DWORD attributes) {
    if (IsLink(attributes)) return HeldEntry::Kind::kLink;
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return HeldEntry::Kind::kDirectory;
    if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0) return HeldEntry::Kind::kDevice;
    return HeldEntry::Kind::kFile;
}

// Copies a handle's information into entry. Size and identity join their 32-bit halves, stamp is
// the write time in packed DOS form, and changed keeps the raw 100 ns write time unrounded.
void Fill(const BY_HANDLE_FILE_INFORMATION& info, HeldEntry& entry) {
    entry.kind = KindOf(info.dwFileAttributes);
    entry.stamp = detail::PackFileTime(info.ftLastWriteTime);
    entry.size = (uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
    entry.identity.volume = info.dwVolumeSerialNumber;
    entry.identity.object = (uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
    entry.rights = 0;
    entry.changed =
        (uint64_t{info.ftLastWriteTime.dwHighDateTime} << 32) | info.ftLastWriteTime.dwLowDateTime;
    // Starts true. Inspect clears it when the listed name differs from the one asked for.
    entry.listedExactly = true;
}

// A failed call whose last error maps to kNone is still reported as a failure, as kGeneralFailure.
DosError Failure() {
    const DosError error = detail::LastDosError();
    return error == DosError::kNone ? DosError::kGeneralFailure : error;
}

// One open file under a held directory. written marks a file made for writing, whose buffers Close
// flushes first. Each failure is both returned and kept in lastError_.
class HandleHeldFile final : public HeldFile {
  public:
    HandleHeldFile(HANDLE file, bool written) : file_(file), written_(written) {}
    ~HandleHeldFile() override {
        if (file_ != INVALID_HANDLE_VALUE) ::CloseHandle(file_);
    }
    HandleHeldFile(const HandleHeldFile&) = delete;
    HandleHeldFile& operator=(const HandleHeldFile&) = delete;

    int64_t Read(void* buffer, size_t size) override {
        DWORD got = 0;
        // At most kBlock bytes are asked for per call, so a larger buffer gets a short count. 0
        // means end of file.
        const DWORD ask = static_cast<DWORD>(size > kBlock ? kBlock : size);
        if (::ReadFile(file_, buffer, ask, &got, nullptr)) return got;
        lastError_ = Failure();
        return -1;
    }

    bool Write(const void* buffer, size_t size) override {
        const char* at = static_cast<const char*>(buffer);
        // Loops until every byte is out. For example, 150 KiB goes as 64, 64 and 22 KiB, and any
        // short put is followed by another call for the rest.
        while (size > 0) {
            DWORD put = 0;
            const DWORD ask = static_cast<DWORD>(size > kBlock ? kBlock : size);
            if (!::WriteFile(file_, at, ask, &put, nullptr)) {
                lastError_ = Failure();
                return false;
            }
            // A successful call that puts nothing would make this loop spin forever, so it ends
            // the write as a full disk.
            if (put == 0) {
                lastError_ = DosError::kDiskFull;
                return false;
            }
            at += put;
            size -= put;
        }
        return true;
    }

    DosError Describe(HeldEntry& entry) override {
        BY_HANDLE_FILE_INFORMATION info;
        if (!::GetFileInformationByHandle(file_, &info)) return lastError_ = Failure();
        Fill(info, entry);
        return DosError::kNone;
    }

    DosError SetDateTime(PackedDateTime stamp) override {
        // The packed stamp becomes POSIX seconds through UnpackTime and then file-time steps. Only
        // the last-write time changes.
        const FILETIME written = detail::FileTimeOfPacked(stamp);
        if (!::SetFileTime(file_, nullptr, nullptr, &written)) return lastError_ = Failure();
        return DosError::kNone;
    }

    // Windows keeps who may use a file in its folder's inheritable rights.
    DosError SetRights(uint32_t) override { return DosError::kNone; }

    // A second Close finds the handle gone and reports kInvalidHandle instead of closing it again.
    DosError Close() override {
        if (file_ == INVALID_HANDLE_VALUE) return DosError::kInvalidHandle;
        const HANDLE file = file_;
        file_ = INVALID_HANDLE_VALUE;
        DosError result = DosError::kNone;
        // A flush failure is kept over a later close failure. The handle is closed either way.
        if (written_ && !::FlushFileBuffers(file)) result = Failure();
        if (!::CloseHandle(file) && result == DosError::kNone) result = Failure();
        return lastError_ = result;
    }

    DosError LastError() const override { return lastError_; }

  private:
    HANDLE file_;
    bool written_;
    DosError lastError_ = DosError::kNone;
};

// Holds a directory open with hold_ and reaches its entries by joining one plain name to host_.
// path_ is the DOS path used when files are opened through Stream.
class PathHeldDirectory final : public HeldDirectory {
  public:
    PathHeldDirectory(std::string path, std::string host, HANDLE hold)
        : path_(std::move(path)), host_(std::move(host)), hold_(hold) {}
    ~PathHeldDirectory() override {
        if (hold_ != INVALID_HANDLE_VALUE) ::CloseHandle(hold_);
    }
    PathHeldDirectory(const PathHeldDirectory&) = delete;
    PathHeldDirectory& operator=(const PathHeldDirectory&) = delete;

    // Both files open by their joined DOS paths with links refused. The result is true only when
    // they read alike and the total equals size; for example, a 100-byte pair stops after one
    // short read with done at 100.
    bool SameContents(std::string_view name, const HeldDirectory& other, std::string_view otherName,
                      uint64_t size) const override {
        const auto mine = Stream::Open(Join(name), "rb", nullptr, Links::kRefuse);
        if (!mine) return false;
        const auto theirs =
            Stream::Open(static_cast<const PathHeldDirectory&>(other).Join(otherName), "rb",
                         nullptr, Links::kRefuse);
        if (!theirs) return false;
        std::vector<char> a(kBlock);
        std::vector<char> b(kBlock);
        // The bound allows one read past size. A file that is an exact multiple of kBlock ends on
        // a zero-byte read, which then returns done == size, while a longer file leaves the loop
        // and gives false.
        for (uint64_t done = 0; done <= size;) {
            const int64_t mineRead = mine->ReadDirect(a.data(), kBlock);
            const int64_t theirRead = theirs->ReadDirect(b.data(), kBlock);
            // Unequal counts mean the lengths differ or a read failed.
            if (mineRead < 0 || mineRead != theirRead) return false;
            if (std::memcmp(a.data(), b.data(), static_cast<size_t>(mineRead)) != 0) return false;
            done += static_cast<uint64_t>(mineRead);
            if (static_cast<size_t>(mineRead) < kBlock) return done == size;
        }
        return false;
    }

    // Opens the entry for attributes only, sharing everything so others can still use it. With
    // Links::kRefuse the reparse point itself is opened, so a link is described as kLink rather
    // than as its target.
    DosError Inspect(std::string_view name, HeldEntry& entry, Links links) const override {
        if (!PlainName(name)) return DosError::kFileNotFound;
        const std::wstring path = HostWide(name);
        const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS |
                            (links == Links::kRefuse ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
        const HANDLE file = ::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                          nullptr, OPEN_EXISTING, flags, nullptr);
        if (file == INVALID_HANDLE_VALUE) return Failure();
        BY_HANDLE_FILE_INFORMATION info;
        const bool ok = ::GetFileInformationByHandle(file, &info) != 0;
        const DosError why = ok ? DosError::kNone : Failure();
        ::CloseHandle(file);
        if (!ok) return why;
        Fill(info, entry);
        if (links == Links::kRefuse) {
            // The folder folds case: the listed name tells whether this one
            // reached it as written.
            WIN32_FIND_DATAW found;
            const HANDLE search = ::FindFirstFileW(path.c_str(), &found);
            if (search != INVALID_HANDLE_VALUE) {
                ::FindClose(search);
                // Asking for readme.txt where the folder lists README.TXT fills the entry but sets
                // listedExactly false. If the search fails, the true that Fill set stays.
                entry.listedExactly = detail::Narrow(found.cFileName) == name;
            }
        }
        return DosError::kNone;
    }

    // Opens only a regular disk file. Links are never followed, and a directory, link or device is
    // refused with kAccessDenied. kind, when given, still tells what the name turned out to be.
    std::unique_ptr<HeldFile> OpenToRead(std::string_view name, DosError* error,
                                         HeldEntry::Kind* kind) const override {
        DosError ignored = DosError::kNone;
        DosError& err = error != nullptr ? *error : ignored;
        err = DosError::kNone;
        if (!PlainName(name)) {
            err = DosError::kFileNotFound;
            return nullptr;
        }
        const HANDLE file = ::CreateFileW(
            HostWide(name).c_str(), GENERIC_READ,
            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
            FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_SEQUENTIAL_SCAN,
            nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            err = Failure();
            return nullptr;
        }
        auto held = std::make_unique<HandleHeldFile>(file, false);
        HeldEntry entry;
        if (const DosError why = held->Describe(entry); why != DosError::kNone) {
            err = why;
            return nullptr;
        }
        if (kind != nullptr) *kind = entry.kind;
        // A name that is a file by its attributes but not a disk file to the system, such as a
        // device or pipe, is reported as kDevice.
        if (entry.kind != HeldEntry::Kind::kFile || ::GetFileType(file) != FILE_TYPE_DISK) {
            if (kind != nullptr && entry.kind == HeldEntry::Kind::kFile)
                *kind = HeldEntry::Kind::kDevice;
            err = DosError::kAccessDenied;
            return nullptr;
        }
        return held;
    }

    // CREATE_NEW makes the file only when no entry has the name, open for reading and writing and
    // shared only for reading. An existing name gives kFileExists, and the returned file flushes
    // on Close.
    std::unique_ptr<HeldFile> CreateNew(std::string_view name, DosError* error) override {
        DosError ignored = DosError::kNone;
        DosError& err = error != nullptr ? *error : ignored;
        err = DosError::kNone;
        if (!PlainName(name)) {
            err = DosError::kAccessDenied;
            return nullptr;
        }
        const HANDLE file =
            ::CreateFileW(HostWide(name).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                          nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            const DWORD why = ::GetLastError();
            err = why == ERROR_ALREADY_EXISTS ? DosError::kFileExists
                                              : detail::DosErrorFromWindows(why);
            return nullptr;
        }
        return std::make_unique<HandleHeldFile>(file, true);
    }

    // MOVEFILE_WRITE_THROUGH returns only once the move is on disk. Without replace, an existing
    // target fails, and its ERROR_ALREADY_EXISTS becomes kFileExists.
    DosError Rename(std::string_view from, std::string_view to, bool replace) override {
        if (!PlainName(from) || !PlainName(to)) return DosError::kAccessDenied;
        const DWORD flags = MOVEFILE_WRITE_THROUGH | (replace ? MOVEFILE_REPLACE_EXISTING : 0);
        if (::MoveFileExW(HostWide(from).c_str(), HostWide(to).c_str(), flags)) {
            return DosError::kNone;
        }
        const DWORD why = ::GetLastError();
        return why == ERROR_ALREADY_EXISTS ? DosError::kFileExists
                                           : detail::DosErrorFromWindows(why);
    }

    // A name that is not plain is reported as not found. Any failure of the delete itself maps the
    // system's last error.
    DosError Remove(std::string_view name) override {
        if (!PlainName(name)) return DosError::kFileNotFound;
        if (::DeleteFileW(HostWide(name).c_str())) return DosError::kNone;
        return Failure();
    }

    // The held handle shares no deletion: the folder cannot have moved.
    bool StillAtItsPath() const override { return hold_ != INVALID_HANDLE_VALUE; }

    // Rights are never kept here, in line with SetRights doing nothing.
    bool HoldsRights() const override { return false; }

    bool WritesNewFilesInPlace(std::string_view) const override { return false; }

  private:
    // A plain name is a single entry: not empty, not . or .., and with no slash, backslash or
    // colon. No joined path can then leave the held directory or name a drive.
    static bool PlainName(std::string_view name) {
        return !name.empty() && name != "." && name != ".." &&
               name.find_first_of("\\/:") == std::string_view::npos;
    }

    // DOS paths separate as Windows host paths do.
    std::string Join(std::string_view name) const {
        return host_text::Join(path_, name, HostStyle::kWindows);
    }

    std::wstring HostWide(std::string_view name) const {
        // Entries are reached by the host path the DOS path resolved to, widened for the
        // wide-character calls.
        return detail::Wide(HostJoin(host_, name));
    }

    std::string path_;  // DOS path
    std::string host_;  // the host path it resolved to
    // Kept open only to pin the directory. No call here reads through it.
    HANDLE hold_;
};

}  // namespace

// err ends as kNone only on success. Otherwise it holds ResolvePath's error, kPathNotFound, or the
// open's error, and null is returned.
std::unique_ptr<HeldDirectory> HeldDirectory::Open(std::string_view path, DosError* error) {
    DosError ignored = DosError::kNone;
    DosError& err = error != nullptr ? *error : ignored;
    // Only a directory that is there now is held.
    DirectorySearch search;
    FindEntry entry;
    // Hidden and system folders are matched too, so they can be held like any other.
    constexpr uint8_t kAny = kAttrDirectory | kAttrHidden | kAttrSystem;
    const std::optional<ResolvedPath> resolved = ResolvePath(path, &err);
    if (!resolved) return nullptr;
    // A drive root has no entry of its own to find, so only other paths are searched. A match that
    // is not a directory fails as kPathNotFound.
    if (!IsDriveRoot(*resolved) && (search.First(path, kAny, entry) != DosError::kNone ||
                                    (entry.attributes & kAttrDirectory) == 0)) {
        err = DosError::kPathNotFound;
        return nullptr;
    }
    // Without FILE_SHARE_DELETE nobody renames or removes it while held.
    const HANDLE hold = ::CreateFileW(detail::Wide(resolved->host).c_str(), FILE_LIST_DIRECTORY,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (hold == INVALID_HANDLE_VALUE) {
        err = Failure();
        return nullptr;
    }
    err = DosError::kNone;
    return std::make_unique<PathHeldDirectory>(std::string(path), resolved->host, hold);
}

// Reports false every time: nothing here guards one held directory used from several threads.
bool HeldDirectory::Concurrent() noexcept {
    return false;
}

// Always 0, so no bits are taken from new files' rights, which are not kept on this platform.
uint32_t CreationMask() noexcept {
    return 0;
}

}  // namespace platform
