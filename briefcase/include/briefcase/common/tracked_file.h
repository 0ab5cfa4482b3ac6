// TrackedFile: one file on disk with the name, packed date and time, size and
// mode recorded when it was opened, so that it can later be compared, copied,
// opened again, read line by line or deleted by that name.
//
// Tracked files live in storage local to one operation. The object owns its
// stream; after Close, CloseAndDelete or a failed Open/Reopen it holds none.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "briefcase/common/outcome.h"
#include "briefcase/common/progress_observer.h"
#include "briefcase/common/status_codes.h"
#include "platform/stream.h"

namespace kwdll {

class TrackedFile {
  public:
    static constexpr size_t kLineCapacity = 255;  // 254 characters and the NUL
    static constexpr size_t kNameCapacity = 255;  // 254 characters and the NUL
    static constexpr size_t kModeCapacity = 5;    // 4 characters and the NUL

    TrackedFile() noexcept;
    ~TrackedFile();
    TrackedFile(const TrackedFile&) = delete;
    TrackedFile& operator=(const TrackedFile&) = delete;

    // Opens a buffered stream with a mode of "r"/"w", "+", "b"/"t" and records
    // the name, date, time and size. Success, or BadFileName when the file
    // cannot be opened (or the path or mode does not fit its field); the object
    // is then cleared. With Links::kRefuse a symbolic link is not opened
    // (BadFileName).
    Status Open(std::string_view path, std::string_view mode,
                platform::Links links = platform::Links::kFollow);
    // Opens the recorded name with the recorded mode again, at the start of the
    // file; date, time and size are not read again. Success or BadFileName
    // (object cleared).
    Status Reopen();
    // Success, or FileNotOpen when no stream is open.
    Status Close();
    // Reads up to a newline (kept) or 254 characters into the line buffer.
    // Success; AtEndOfFile at end of file (the buffer keeps the last line) or
    // on a read error; FileNotOpen when no stream is open.
    Status ReadLine();
    // Writes the block whole; stores the count of blocks written (1 or 0) in
    // the last status. Success, or ErrorWriting when not written whole.
    Status Write(const void* block, uint16_t length);
    // Closes any stream, deletes the recorded name and clears the object.
    // Success when deleted, else Failure with the deletion's cause (none when
    // no name was recorded). Leaves the last status alone.
    Outcome Delete();
    // Delete for the exports: stores its status in the last status.
    Status CloseAndDelete();
    // 1 when the path can be opened for reading as text, else 0. Uses no field.
    static uint16_t Exists(std::string_view path);
    // The same for a path already resolved (platform::ResolvePath).
    static uint16_t Exists(const platform::ResolvedPath& path);

    // Byte-for-byte comparison with another file through the two transfer
    // buffers: Success same, NotIdentical different, BadFileName when a file
    // cannot be opened. Leaves an
    // open stream open at its former position, a closed object closed.
    Status CompareContents(std::string_view otherPath);
    // The same with the other file already resolved.
    Status CompareContents(const platform::ResolvedPath& other);
    // Copies the file by its recorded name to the target through the first
    // transfer buffer and gives the target the source's date and time and its
    // permission bits (never the owner's write bit: the DOS read-only
    // attribute is not carried). The copy is written under a hidden temporary
    // name beside the target and renamed over it only once whole and stamped;
    // on any failure the target stays exactly as it was.
    // Success; BadFileName when source or target cannot be opened, a read of
    // the source failed, the target is the source itself, or the target's
    // folder holds its name only in another case on a file system that cannot
    // hold both; NoAccessToTarget a short write (a full disk);
    // InsufficientMemory a write failed outright. A failure carries the cause
    // it met (the system's error, or a refusal such as a FIFO for the source
    // or the target's being the source itself).
    Outcome CopyTo(std::string_view targetPath);
    // Whose permission bits a copy gets.
    enum class Rights {
        kFromSource,  // the source's, plus the owner's write bit: a copy into the briefcase
        // An existing target's own (a copy never widens an office file); for a
        // new one the source's under the umask, or 0666 under it where the
        // source's file system holds no bits (FAT): a return to the office.
        kKeepTarget,
    };
    // The same with the target already resolved (its last name taken as it is).
    Outcome CopyTo(const platform::ResolvedPath& target, Rights rights = Rights::kFromSource);
    // CopyTo from this object's open stream (from its current position; the
    // stream stays open) to a target already resolved, so that an operation
    // handling one file looks no name up twice. BadFileName also when no stream
    // is open.
    Outcome CopyOpenTo(const platform::ResolvedPath& target);
    // CopyOpenTo, verified before the copy takes the target's place: the new
    // file is read back through the descriptor it was written with and
    // compared with what was read (byte for byte for a file of one block, by
    // hash otherwise), and the source is seen unchanged by its descriptor
    // from before the first byte to after the last (by its bytes where its
    // file system keeps no change time). NotIdentical, with nothing placed,
    // when either check fails. made receives the copy's date, time, size and
    // hash.
    Outcome CopyOpenVerifiedTo(const platform::ResolvedPath& target, CopyFacts& made);

    bool IsOpen() const noexcept { return openFlag_ != 0; }
    const char* Line() const noexcept { return line_; }
    platform::PackedDateTime Modified() const noexcept { return modified_; }
    // 64-bit: files of 2 GiB and more are ordinary on the hosts we run on.
    int64_t Size() const noexcept { return size_; }
    const char* Name() const noexcept { return name_; }
    // The open stream, or null. No caller in the library: kept as the tests'
    // one window on the stream's position, which CompareContents and CopyOpenTo
    // must respect.
    platform::Stream* GetStream() const noexcept { return stream_.get(); }

  private:
    // Open flag 0, name empty, no stream; line, date, time, size and mode stay.
    void Clear() noexcept;
    // The copy behind CopyTo and CopyOpenTo: the same-file test, the new file
    // beside the target, the blocks and the stamp, and the rename.
    Outcome CopyStream(platform::Stream& source, const platform::ResolvedPath& target,
                       Rights rights = Rights::kFromSource);
    Outcome CopyBlocks(platform::Stream& source, platform::Stream& target);
    // The byte comparison behind both CompareContents; 1 when other is null.
    Status CompareWith(std::unique_ptr<platform::Stream> other);

    uint16_t openFlag_ = 0;
    char line_[kLineCapacity] = {};
    platform::PackedDateTime modified_;
    int64_t size_ = 0;
    char name_[kNameCapacity] = {};
    std::unique_ptr<platform::Stream> stream_;
    char mode_[kModeCapacity] = {};
};

}  // namespace kwdll
