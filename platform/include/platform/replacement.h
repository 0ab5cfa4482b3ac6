// A file written in full beside its target and then put in the target's
// place in one step, so that a copy that fails or is cut short never leaves a
// half-written file where a whole one is expected.
//
// The new file is written under a hidden temporary name in the target's
// folder (IsReplacementName: directory searches leave hidden entries out, so
// no walk takes one left by a crash for a file of its own). Commit renames it
// over the target; dropping the object without a commit removes it, and an
// existing target stays exactly as it was.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/dos_error.h"
#include "platform/drives.h"
#include "platform/stream.h"

namespace platform {

// Every temporary name starts with this: "~KW", five upper-case hexadecimal
// digits and ".TMP", a plain 8.3 name. FAT keeps such a name without long-name
// entries, which fusefat cannot rename or remove without damaging the folder.
inline constexpr std::string_view kReplacementPrefix = "~KW";

// Whether a file name has the form of a replacement's temporary name. Such
// entries are hidden: directory searches leave them out like dot names, so no
// walk takes one that a crash left behind for a file of its own.
bool IsReplacementName(std::string_view name) noexcept;

// The temporary name for number (its low 20 bits), for writers that make
// their new files themselves (HeldDirectory::CreateNew, exclusively).
std::string ReplacementName(uint32_t number);

// Told of each new file a replacement makes, by its name in the target's
// folder (the target's own name where it is written in place): before the
// file is created, and once it took the target's place or is gone again. A
// host keeps a journal of them, so that what a killed process left is known.
class NewFileWatcher {
  public:
    virtual ~NewFileWatcher() = default;
    // False: the file is not made (Begin fails with kAccessDenied).
    virtual bool Starting(const std::string& name) = 0;
    virtual void Finished(const std::string& name) = 0;
};

class Replacement {
  public:
    // Starts to replace (or create) the file a resolved path names; a target
    // that is a link is replaced where the link leads. Null with the DOS error
    // in *error: kAccessDenied when the target is read-only or not a regular
    // file, kPathNotFound when its folder does not exist, or what creating the
    // temporary file gave.
    static std::unique_ptr<Replacement> Begin(const ResolvedPath& target, DosError* error = nullptr,
                                              NewFileWatcher* watcher = nullptr);
    ~Replacement();
    Replacement(const Replacement&) = delete;
    Replacement& operator=(const Replacement&) = delete;

    // The new file, open for binary reading and writing.
    Stream& File() { return *file_; }
    // Whether File() reads back what was written to it while it is still
    // open: not behind FUSE, where fusefat gives zeros until the file is
    // closed. Where it does not, only the placed file can be read back.
    bool ReadsBackWhileOpen() const { return readsBackOpen_; }

    // Gives the new file the access rights (Stream::GetAccessRights), closes
    // it and renames it over the target. kNone, or a DOS error with the new file
    // removed and the target untouched: kFileExists when the target's name would reach
    // an entry that its folder lists under another case (a file system that
    // folds case would replace that other file).
    DosError Commit(uint32_t accessRights);

  private:
    Replacement(std::string final, std::string temporary, std::unique_ptr<Stream> file);
    void Abandon() noexcept;
    void Finished() noexcept;  // tells the watcher the new file is placed or gone

    std::string final_;      // host path of the file to replace (where a link leads)
    std::string temporary_;  // host path of the new file, empty once renamed or removed
    std::unique_ptr<Stream> file_;
    bool direct_ = false;  // written under the target's own name (see Begin)
    // Whether the file system may change the time on rename (POSIX only).
    bool restamp_ = true;
    NewFileWatcher* watcher_ = nullptr;
    std::string watchedName_;  // the new file's name, while the watcher knows of it
    int descriptor_ = -1;      // the new file's, while File() is open (POSIX only)
    // The lookup saw no target: the rename must not replace one made since.
    bool targetMissing_ = false;
    bool readsBackOpen_ = true;
};

}  // namespace platform
