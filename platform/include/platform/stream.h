// Buffered file streams with the DOS modes r, w, +, b and t.
//
// Text mode really translates: CR LF reads as LF, LF writes as CR LF, and
// Ctrl-Z ends the file on reading. Sizes and positions are 64-bit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/dos_error.h"
#include "platform/drives.h"
#include "platform/packed_date.h"

namespace platform {

// Which file system object a file is: two names (hard links, links, other
// spellings) of one file have equal identities.
struct FileIdentity {
    uint64_t volume = 0;
    uint64_t object = 0;
    bool operator==(const FileIdentity&) const = default;
};

// One look at an open file: two equal looks mean that nothing wrote to it,
// truncated it or changed its attributes in between, as far as the host keeps
// such times.
struct OpenFileState {
    int64_t size = -1;
    int64_t modifiedNs = 0;  // modification time, nanoseconds since the epoch
    int64_t changedNs = 0;   // status change time; 0 where the host keeps none
    uint32_t rights = 0;     // as GetAccessRights gives them
    FileIdentity identity;
    bool operator==(const OpenFileState&) const = default;
};

// The identity of the file a resolved path names (following a link); false
// when it cannot be reached.
bool IdentityOf(const ResolvedPath& path, FileIdentity& identity);

// How many names (hard links) the file a resolved path names has, following a
// link; 0 when it cannot be reached. A write that renames a new file over one
// of them leaves the others with the old bytes.
uint32_t NameCountOf(const ResolvedPath& path);

// Whether an open follows a symbolic link in the last component. Refused, a
// link is never opened (nor emptied through), whatever it leads to.
enum class Links { kFollow, kRefuse };

class Stream {
  public:
    // Opens a DOS path. mode: "r", "w", optionally "+", optionally "b" or "t"
    // (text is the default). Returns null on failure with the DOS error in *error:
    // kInvalidParameter a bad mode, kAccessDenied a directory or other
    // non-regular file, or a read-only file opened for writing (DOS refuses it whatever the host
    // permissions).
    static std::unique_ptr<Stream> Open(std::string_view path, std::string_view mode,
                                        DosError* error = nullptr, Links links = Links::kFollow);
    // Opens an already resolved path (ResolvePath) without resolving it again:
    // for callers that look at one path several times in one operation.
    static std::unique_ptr<Stream> OpenResolved(const ResolvedPath& path, std::string_view mode,
                                                DosError* error = nullptr,
                                                Links links = Links::kFollow);
    virtual ~Stream() = default;

    // Buffered I/O. Read returns the bytes delivered (short at end of file or on
    // error); Write returns the bytes accepted.
    virtual size_t Read(void* buffer, size_t size) = 0;
    virtual size_t Write(const void* buffer, size_t size) = 0;
    virtual int GetChar() = 0;                          // -1 at end of file or on error
    virtual bool Seek(int64_t offset, int whence) = 0;  // SEEK_SET, SEEK_CUR, SEEK_END
    virtual int64_t Tell() = 0;
    // The file's size, pending output included; -1 on error. The stream's
    // position is unchanged.
    virtual int64_t Size();
    virtual bool AtEnd() const = 0;
    virtual bool HasError() const = 0;
    virtual bool Flush() = 0;
    // Flushes and closes; kNone or a DOS error. Further calls fail.
    virtual DosError Close() = 0;

    // Direct block I/O on the file itself, at the file's own position, past the
    // stream's buffer (as a read on the file's own handle would). Returns the
    // byte count, or -1 on error. A direct read is short only at the end of
    // the file; a read that fails anywhere in the block gives -1.
    virtual int64_t ReadDirect(void* buffer, size_t size) = 0;
    virtual int64_t WriteDirect(const void* buffer, size_t size) = 0;

    // The open file's packed date and time; setting one flushes pending output
    // first so that the stamp stays.
    virtual DosError GetDateTime(PackedDateTime& stamp) = 0;
    virtual DosError SetDateTime(PackedDateTime stamp) = 0;

    // The identity of the open file; false on error.
    virtual bool GetIdentity(FileIdentity& identity) = 0;
    // Who may read, write and run the open file, in the host's terms, for a
    // copy to carry; false on error.
    virtual bool GetAccessRights(uint32_t& rights) = 0;
    // A fresh look at the open file (pending output written first), in one
    // call where the host has one; false on error.
    virtual bool GetState(OpenFileState& state) = 0;
};

}  // namespace platform
