// CheckedCopy: both folders held open for the whole copy, every step a name
// in one of them. The order is what makes it safe: the source is described
// before its first byte is read and again after its last; the new file is
// read back before anything is decided; the target is looked at last, just
// before the rename, and a new target is only ever created or renamed to
// without replacing.
#include "briefcase/sync/checked_copy.h"

#include <xxhash.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "briefcase/common/progress_observer.h"
#include "platform/drives.h"
#include "platform/held_directory.h"
#include "platform/replacement.h"

namespace kwdll::sync {

namespace {

using platform::DosError;
using platform::HeldDirectory;
using platform::HeldEntry;
using platform::HeldFile;
using platform::Links;

constexpr size_t kBlock = 64 * 1024;
// The DOS read-only attribute is the owner's write bit: a copy into the
// briefcase never carries it.
constexpr uint32_t kOwnerWrite = 0200;
// Tries at a free temporary name before the folder is taken to be full of them.
constexpr unsigned kNameAttempts = 100;

struct XxhStateDeleter {
    void operator()(XXH3_state_t* state) const { XXH3_freeState(state); }
};
using HashState = std::unique_ptr<XXH3_state_t, XxhStateDeleter>;

HashState NewHashState() {
    HashState state(XXH3_createState());
    if (state && XXH3_64bits_reset(state.get()) != XXH_OK) state.reset();
    return state;
}

FileStamp StampOf(const HeldEntry& entry) {
    return {entry.stamp, entry.size};
}

const char* KindText(HeldEntry::Kind kind) {
    switch (kind) {
        case HeldEntry::Kind::kFile:
            return "a file";
        case HeldEntry::Kind::kLink:
            return "a link";
        case HeldEntry::Kind::kDirectory:
            return "a folder";
        case HeldEntry::Kind::kFifo:
            return "a FIFO";
        case HeldEntry::Kind::kDevice:
            return "a device";
        case HeldEntry::Kind::kOther:
            break;
    }
    return "not a plain file";
}

// A DOS path resolved and split into its folder, held open, and its name.
struct Place {
    std::string dos;   // the whole path, as the folder spells it
    std::string name;  // its last component
    std::unique_ptr<HeldDirectory> folder;

    // The DOS path of another name in the same folder.
    std::string Sibling(const std::string& other) const {
        return dos.substr(0, dos.size() - name.size()) + other;
    }
};

DosError Hold(std::string_view path, Place& place) {
    DosError error = DosError::kNone;
    const std::optional<platform::ResolvedPath> resolved = platform::ResolvePath(path, &error);
    if (!resolved) return error != DosError::kNone ? error : DosError::kPathNotFound;
    place.dos = resolved->dos;
    const size_t cut = place.dos.rfind('\\');
    if (cut == std::string::npos || cut + 1 == place.dos.size()) return DosError::kPathNotFound;
    place.name = place.dos.substr(cut + 1);
    // "C:\NAME" lies in "C:\", every other folder is named without the '\'.
    const std::string folder = place.dos.substr(0, cut == 2 ? 3 : cut);
    place.folder = HeldDirectory::Open(folder, &error);
    if (!place.folder) return error != DosError::kNone ? error : DosError::kPathNotFound;
    return DosError::kNone;
}

// Reads an open file to its end, hashing it; the size read in *size.
DosError HashOpenFile(HeldFile& file, std::vector<unsigned char>& block, uint64_t& hash,
                      uint64_t& size) {
    HashState state = NewHashState();
    if (!state) return DosError::kNotEnoughMemory;
    size = 0;
    for (;;) {
        const int64_t got = file.Read(block.data(), block.size());
        if (got < 0) return file.LastError();
        if (got == 0) break;
        XXH3_64bits_update(state.get(), block.data(), static_cast<size_t>(got));
        size += static_cast<uint64_t>(got);
    }
    hash = XXH3_64bits_digest(state.get());
    return DosError::kNone;
}

// The file the new bytes go to, named in the journal from before it is made
// until it has taken the target's place or is gone again. Dropped unplaced, it
// is removed; a name the journal was told of is cleared only once nothing of
// ours is left under it.
class NewFile {
  public:
    NewFile(HeldDirectory& folder, WriteJournal* journal) : folder_(folder), journal_(journal) {}
    ~NewFile() { Abandon(); }
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;

    // Names dos (the name name in the folder) in the journal; false with the
    // journal's reason.
    bool Announce(std::string name, std::string dos, const std::string& target,
                  std::string* error) {
        name_ = std::move(name);
        dos_ = std::move(dos);
        if (journal_ != nullptr && !journal_->Starting(dos_, target, error)) return false;
        announced_ = true;
        return true;
    }

    // Creates the announced name; on failure (kFileExists: someone else's
    // file is there) the name leaves the journal again.
    DosError Create() {
        DosError error = DosError::kNone;
        file_ = folder_.CreateNew(name_, &error);
        if (!file_) {
            Clear();
            return error;
        }
        created_ = true;
        return DosError::kNone;
    }

    HeldFile& File() { return *file_; }
    const std::string& Name() const { return name_; }

    // Writes it through and closes it.
    DosError Close() {
        const DosError closed = file_->Close();
        file_.reset();
        return closed;
    }

    // It took the target's place (or was written there).
    void Placed() {
        created_ = false;
        Clear();
    }

    void Abandon() noexcept {
        if (file_) file_->Close();
        file_.reset();
        // A name that cannot be removed stays in the journal, so the next
        // command finds what was left.
        if (created_ && folder_.Remove(name_) != DosError::kNone) return;
        created_ = false;
        Clear();
    }

  private:
    void Clear() noexcept {
        if (announced_ && journal_ != nullptr) journal_->Finished(dos_);
        announced_ = false;
    }

    HeldDirectory& folder_;
    WriteJournal* journal_;
    std::string name_;
    std::string dos_;
    std::unique_ptr<HeldFile> file_;
    bool announced_ = false;
    bool created_ = false;
};

// A start for temporary names that differs between calls and processes (the
// clock, where this process's data lies, a count); a name taken meanwhile
// costs one more try.
unsigned NameSeed() {
    static unsigned counter = 0;
    const uint64_t mix[] = {
        static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()),
        static_cast<uint64_t>(reinterpret_cast<uintptr_t>(&counter)), ++counter};
    return static_cast<unsigned>(XXH3_64bits(mix, sizeof mix));
}

class Copier {
  public:
    Copier(const TargetExpectation& expected, RightsRule rights, WriteJournal* journal,
           std::optional<uint64_t> sourceHash)
        : expected_(expected), rights_(rights), journal_(journal), sourceHash_(sourceHash) {}

    CopyOutcome Run(std::string_view sourcePath, std::string_view targetPath);

  private:
    CopyOutcome Failed(DosError cause, const char* step, std::string reason = {}) {
        CopyOutcome out;
        out.result = CopyResult::kFailed;
        out.cause = cause == DosError::kNone ? DosError::kGeneralFailure : cause;
        out.noted = platform::CauseOf(out.cause);
        out.step = step;
        out.reason = std::move(reason);
        return out;
    }
    static CopyOutcome Changed(CopyResult result, std::string what) {
        CopyOutcome out;
        out.result = result;
        out.whatChanged = std::move(what);
        return out;
    }

    // What differs between the target as it is now and as the plan saw it;
    // empty when nothing does. withHash reads it when a hash is expected.
    // A failure to look is reported in error.
    std::string TargetDifference(bool withHash, DosError& error, HeldEntry* now);
    uint32_t RightsFor(const std::optional<HeldEntry>& existing) const;

    const TargetExpectation& expected_;
    RightsRule rights_;
    WriteJournal* journal_;
    std::optional<uint64_t> sourceHash_;
    Place source_;
    Place target_;
    std::vector<unsigned char> block_ = std::vector<unsigned char>(kBlock);
    HeldEntry sourceEntry_;
};

std::string Copier::TargetDifference(bool withHash, DosError& error, HeldEntry* now) {
    error = DosError::kNone;
    if (!target_.folder->StillAtItsPath()) return "its folder was moved or replaced";
    HeldEntry entry;
    const DosError looked = target_.folder->Inspect(target_.name, entry, Links::kRefuse);
    if (looked != DosError::kNone && looked != DosError::kFileNotFound) {
        error = looked;
        return {};
    }
    const bool exists = looked == DosError::kNone;
    if (!expected_.stamp) {
        if (!exists) return {};
        return entry.kind == HeldEntry::Kind::kFile ? "was created"
                                                    : std::string("is now ") + KindText(entry.kind);
    }
    if (!exists) return "was removed";
    if (entry.kind != HeldEntry::Kind::kFile) return std::string("is now ") + KindText(entry.kind);
    if (!entry.listedExactly) return "is listed under another case";
    if (entry.size != expected_.stamp->size) return "has another size";
    if (entry.stamp != expected_.stamp->modified) return "has another date or time";
    if (now != nullptr) *now = entry;
    if (!withHash || !expected_.hash) return {};
    // The bytes, from the file now under that name, read whole.
    DosError opened = DosError::kNone;
    HeldEntry::Kind kind = HeldEntry::Kind::kFile;
    std::unique_ptr<HeldFile> file = target_.folder->OpenToRead(target_.name, &opened, &kind);
    if (!file) {
        if (opened == DosError::kFileNotFound) return "was removed";
        if (kind != HeldEntry::Kind::kFile) return std::string("is now ") + KindText(kind);
        error = opened;
        return {};
    }
    uint64_t hash = 0;
    uint64_t size = 0;
    error = HashOpenFile(*file, block_, hash, size);
    if (error != DosError::kNone) return {};
    HeldEntry after;
    error = file->Describe(after);
    if (error != DosError::kNone) return {};
    if (size != expected_.stamp->size || after.size != size) return "has another size";
    if (after.stamp != entry.stamp || after.changed != entry.changed) return "changed while read";
    if (hash != *expected_.hash) return "has other contents";
    return {};
}

uint32_t Copier::RightsFor(const std::optional<HeldEntry>& existing) const {
    const uint32_t mask = platform::CreationMask();
    switch (rights_) {
        case RightsRule::kFromSource:
            return (sourceEntry_.rights | kOwnerWrite) & 0777;
        case RightsRule::kKeepTarget:
            if (existing) return existing->rights & 0777;
            // A FAT mount shows the same bits on every file: they say nothing
            // about this one.
            if (!source_.folder->HoldsRights()) return 0666 & ~mask;
            return sourceEntry_.rights & ~mask & 0777;
    }
    return 0600;
}

CopyOutcome Copier::Run(std::string_view sourcePath, std::string_view targetPath) {
    if (const DosError held = Hold(sourcePath, source_); held != DosError::kNone)
        return Failed(held, "finding the source");
    if (const DosError held = Hold(targetPath, target_); held != DosError::kNone)
        return Failed(held, "finding the target");

    // One file under two names (a hard link, or a link on either side): the
    // copy would replace the only one there is with what was read of it.
    HeldEntry sourceSeen;
    HeldEntry targetSeen;
    if (source_.folder->Inspect(source_.name, sourceSeen, Links::kFollow) == DosError::kNone &&
        target_.folder->Inspect(target_.name, targetSeen, Links::kFollow) == DosError::kNone &&
        sourceSeen.identity == targetSeen.identity)
        return Changed(CopyResult::kSameFile, {});

    DosError error = DosError::kNone;
    HeldEntry::Kind kind = HeldEntry::Kind::kFile;
    std::unique_ptr<HeldFile> source = source_.folder->OpenToRead(source_.name, &error, &kind);
    if (!source) {
        return Failed(error, "opening the source",
                      kind != HeldEntry::Kind::kFile ? KindText(kind) : "");
    }
    if ((error = source->Describe(sourceEntry_)) != DosError::kNone)
        return Failed(error, "opening the source");

    // The target as the plan saw it, before anything is written: a change
    // already made costs no copy. Its bytes are read only at the end.
    HeldEntry existing;
    std::string difference = TargetDifference(false, error, &existing);
    if (error != DosError::kNone) return Failed(error, "checking the target");
    if (!difference.empty()) return Changed(CopyResult::kTargetChanged, std::move(difference));
    std::optional<HeldEntry> existingTarget;
    if (expected_.stamp) {
        // DOS writes only over a file that is not read-only.
        if (target_.folder->HoldsRights() && (existing.rights & kOwnerWrite) == 0)
            return Failed(DosError::kAccessDenied, "checking the target", "read-only");
        existingTarget = existing;
    }

    // Where a folder must not be renamed into, a new file is written under
    // its own name: its exclusive creation is the check that the name is
    // still free.
    const bool inPlace = !expected_.stamp && target_.folder->WritesNewFilesInPlace(target_.name);
    NewFile written(*target_.folder, journal_);
    std::string refusal;
    if (inPlace) {
        if (!written.Announce(target_.name, target_.dos, target_.dos, &refusal))
            return Failed(DosError::kGeneralFailure, "recording the new file", refusal);
        error = written.Create();
        if (error == DosError::kFileExists)
            return Changed(CopyResult::kTargetChanged, "was created");
        if (error != DosError::kNone) return Failed(error, "creating the new file");
    } else {
        const unsigned seed = NameSeed();
        error = DosError::kFileExists;
        for (unsigned attempt = 0; attempt < kNameAttempts && error == DosError::kFileExists;
             ++attempt) {
            const std::string name = platform::ReplacementName(seed + 7919u * attempt);
            if (!written.Announce(name, target_.Sibling(name), target_.dos, &refusal))
                return Failed(DosError::kGeneralFailure, "recording the new file", refusal);
            error = written.Create();
        }
        if (error != DosError::kNone) return Failed(error, "creating the new file");
    }

    // The copy, hashed as it is read. A source that grows is not read past
    // the size it had: it changed, and that is all there is to know.
    HashState state = NewHashState();
    if (!state) return Failed(DosError::kNotEnoughMemory, "reading the source");
    ProgressObserver* observer = GetProgressObserver();
    const uint64_t total = sourceEntry_.size;
    uint64_t done = 0;
    for (;;) {
        const int64_t got = source->Read(block_.data(), block_.size());
        if (got < 0) return Failed(source->LastError(), "reading the source");
        if (got == 0) break;
        done += static_cast<uint64_t>(got);
        if (done > total) return Changed(CopyResult::kSourceChanged, "grew during the copy");
        XXH3_64bits_update(state.get(), block_.data(), static_cast<size_t>(got));
        if (!written.File().Write(block_.data(), static_cast<size_t>(got)))
            return Failed(written.File().LastError(), "writing");
        if (observer != nullptr) observer->OnFileBytes(source_.dos.c_str(), done, total);
    }
    const uint64_t hash = XXH3_64bits_digest(state.get());
    if (sourceHash_ && hash != *sourceHash_ && done == total)
        return Changed(CopyResult::kSourceChanged, "was edited since sync looked at it");

    if ((error = written.File().SetDateTime(sourceEntry_.stamp)) != DosError::kNone)
        return Failed(error, "dating the new file");
    // A file system without permission bits refuses them; the new file then
    // keeps what it was made with, which never widens anything.
    if (target_.folder->HoldsRights()) {
        if ((error = written.File().SetRights(RightsFor(existingTarget))) != DosError::kNone)
            return Failed(error, "setting the rights");
    }
    if ((error = written.Close()) != DosError::kNone) return Failed(error, "writing");

    // Read back whole: what is on the medium, not what was handed to it.
    HeldEntry check;
    {
        std::unique_ptr<HeldFile> back = target_.folder->OpenToRead(written.Name(), &error);
        if (!back) return Failed(error, "verifying");
        uint64_t backHash = 0;
        uint64_t backSize = 0;
        if ((error = HashOpenFile(*back, block_, backHash, backSize)) != DosError::kNone)
            return Failed(error, "verifying");
        if ((error = back->Describe(check)) != DosError::kNone) return Failed(error, "verifying");
        back->Close();
        if (backSize != done || check.size != done || backHash != hash)
            return Failed(DosError::kGeneralFailure, "verifying", "the copy reads back otherwise");
    }

    // The source, by the descriptor that was read and by its name: unchanged
    // since before the first byte, and still the file that was read.
    HeldEntry sourceNow;
    if ((error = source->Describe(sourceNow)) != DosError::kNone)
        return Failed(error, "checking the source");
    if (done != total || sourceNow.size != total)
        return Changed(CopyResult::kSourceChanged, "changed size during the copy");
    if (sourceNow.stamp != sourceEntry_.stamp || sourceNow.changed != sourceEntry_.changed)
        return Changed(CopyResult::kSourceChanged, "was edited during the copy");
    HeldEntry sourceNamed;
    const DosError named = source_.folder->Inspect(source_.name, sourceNamed, Links::kRefuse);
    if (named == DosError::kFileNotFound || !source_.folder->StillAtItsPath())
        return Changed(CopyResult::kSourceChanged, "was moved or removed during the copy");
    if (named != DosError::kNone) return Failed(named, "checking the source");
    if (sourceNamed.kind != HeldEntry::Kind::kFile || sourceNamed.size != total ||
        sourceNamed.stamp != sourceEntry_.stamp || sourceNamed.changed != sourceEntry_.changed)
        return Changed(CopyResult::kSourceChanged, "was replaced during the copy");
    source->Close();
    // A FAT file system keeps no change time, and fusefat keeps the old date
    // on a write in place: there only the bytes tell an edit made meanwhile.
    if (!source_.folder->HoldsRights()) {
        std::unique_ptr<HeldFile> again = source_.folder->OpenToRead(source_.name, &error);
        if (!again) return Failed(error, "checking the source");
        uint64_t againHash = 0;
        uint64_t againSize = 0;
        if ((error = HashOpenFile(*again, block_, againHash, againSize)) != DosError::kNone)
            return Failed(error, "checking the source");
        again->Close();
        if (againSize != total || againHash != hash)
            return Changed(CopyResult::kSourceChanged, "was edited during the copy");
    }

    // The target, last: still what the plan saw, bytes included. A file
    // written in place was the check itself, in the folder the plan saw.
    if (inPlace && !target_.folder->StillAtItsPath())
        return Changed(CopyResult::kTargetChanged, "its folder was moved or replaced");
    if (!inPlace) {
        difference = TargetDifference(true, error, nullptr);
        if (error != DosError::kNone) return Failed(error, "checking the target");
        if (!difference.empty()) return Changed(CopyResult::kTargetChanged, std::move(difference));
        // A new target is never replaced, even by a file made a moment ago.
        error = target_.folder->Rename(written.Name(), target_.name, expected_.stamp.has_value());
        if (error == DosError::kFileExists && !expected_.stamp)
            return Changed(CopyResult::kTargetChanged, "was created");
        if (error != DosError::kNone) return Failed(error, "renaming");
    }
    written.Placed();

    CopyOutcome out;
    out.result = CopyResult::kDone;
    out.written = StampOf(check);
    out.hash = hash;
    return out;
}

}  // namespace

CopyOutcome CheckedCopy(std::string_view sourcePath, std::string_view targetPath,
                        const TargetExpectation& target, RightsRule rights, WriteJournal* journal,
                        std::optional<uint64_t> sourceHash) {
    Copier copier(target, rights, journal, sourceHash);
    return copier.Run(sourcePath, targetPath);
}

}  // namespace kwdll::sync
