// Internal: the file access under a buffered stream, implemented by the
// system part. Failures are kept as a DOS error number for LastError.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>

#include "platform/stream.h"

namespace platform::detail {

class HostFile {
  public:
    virtual ~HostFile() = default;

    // Reads until size bytes, a short read (the end of a regular file) or an
    // error; -1 when the error came before any byte.
    virtual int64_t ReadSome(char* buffer, size_t size) = 0;
    // Reads a whole block: size bytes, fewer only at the end of the file, -1
    // when any read fails. A short read ends the block only where knownEnd
    // (the size seen at the open, -1 when not known) says the file ends, given
    // offset (the file's position, -1 when not known); elsewhere one more read
    // must confirm the end.
    virtual int64_t ReadBlock(char* buffer, size_t size, int64_t offset, int64_t knownEnd) = 0;
    // Writes until size bytes or an error; returns the bytes written. A full
    // disk counts as an error.
    virtual int64_t WriteAll(const char* buffer, size_t size) = 0;
    // Moves the file position (whence: SEEK_SET, SEEK_CUR, SEEK_END); the new
    // position, or -1.
    virtual int64_t Seek(int64_t offset, int whence) = 0;
    // The size on disk, or -1.
    virtual int64_t Size() = 0;
    virtual bool GetModificationTime(std::time_t& when) = 0;
    virtual bool SetModificationTime(std::time_t when) = 0;
    virtual bool GetIdentity(FileIdentity& identity) = 0;
    virtual bool GetAccessRights(uint32_t& rights) = 0;
    // Releases the file; 0 or a DOS error. Called once, last.
    virtual uint16_t Close() = 0;

    // The DOS error of the latest failure.
    virtual uint16_t LastError() const = 0;
};

}  // namespace platform::detail
