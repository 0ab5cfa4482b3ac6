// Internal: the file access under a buffered stream, implemented by the
// system part with one system call each. Failures are kept as a DOS error for
// LastError.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>

#include "platform/stream.h"

namespace platform::detail {

class HostFile {
  public:
    virtual ~HostFile() = default;

    // One read of at most size bytes (1 GiB at the most): the bytes read, fewer
    // than asked at the end of a regular file, 0 there, -1 on an error.
    virtual int64_t Read(char* buffer, size_t size) = 0;
    // One write of at most size bytes (1 GiB at the most): the bytes written,
    // at least one, or -1 on an error (a disk that takes nothing is full).
    virtual int64_t Write(const char* buffer, size_t size) = 0;
    // Moves the file position (whence: SEEK_SET, SEEK_CUR, SEEK_END); the new
    // position, or -1.
    virtual int64_t Seek(int64_t offset, int whence) = 0;
    // The size on disk, or -1.
    virtual int64_t Size() = 0;
    virtual bool GetModificationTime(std::time_t& when) = 0;
    virtual bool SetModificationTime(std::time_t when) = 0;
    virtual bool GetIdentity(FileIdentity& identity) = 0;
    virtual bool GetAccessRights(uint32_t& rights) = 0;
    // Size, times, rights and identity; by default one call for each, where
    // the host has no single call for them all.
    virtual bool GetState(OpenFileState& state) {
        std::time_t when = 0;
        state.size = Size();
        if (state.size < 0 || !GetModificationTime(when) || !GetAccessRights(state.rights) ||
            !GetIdentity(state.identity))
            return false;
        state.modifiedNs = static_cast<int64_t>(when) * 1000000000;
        state.changedNs = 0;
        return true;
    }
    // Releases the file; kNone or a DOS error. Called once, last.
    virtual DosError Close() = 0;

    // The DOS error of the latest failure.
    virtual DosError LastError() const = 0;
};

}  // namespace platform::detail
