// The one way the sync engine writes a file: a copy that checks before it
// replaces. The source is read once (hashed as it is read), the bytes go to a
// new file beside the target that is read back and verified before it takes
// the target's place, and immediately before that the target is checked to be
// still what the plan saw and the source to be unchanged since the copy
// began. Any difference leaves everything as it was and says which side moved.
// Nothing is reopened or removed by name after a check: the folders are held
// open and every step works relative to them, so a folder swapped for a link
// cannot redirect a write.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "briefcase/sync/sync_record.h"
#include "briefcase/sync/write_journal.h"
#include "platform/cause.h"
#include "platform/dos_error.h"

namespace kwdll::sync {

// What the target must still be just before it is replaced.
struct TargetExpectation {
    // nullopt: the target must not exist (a new file). Otherwise a plain file
    // (never a link, a folder or a device) with this date, time and size...
    std::optional<FileStamp> stamp;
    // ...and, when set, these bytes (the record's hash of the last synced
    // state): an edit that kept size, date and time is still an edit.
    std::optional<uint64_t> hash;
};

enum class RightsRule {
    // Into the briefcase: the source's permission bits plus the owner's write
    // bit, as every copy the library makes.
    kFromSource,
    // Into the office: an existing file keeps its own bits (a copy never
    // widens an office file); a new one gets the source's bits under the
    // umask, and a FAT mount's blanket bits never reach the office (0666
    // under the umask where the source's file system holds no bits).
    kKeepTarget,
};

enum class CopyResult {
    kDone,           // the target now holds the source's bytes, dated as the source
    kTargetChanged,  // the target is no longer what the plan saw: nothing written
    kSourceChanged,  // the source changed while it was read: nothing written
    kSameFile,       // source and target are one file (a link): nothing written
    kFailed,         // a step failed: cause and step say which and why
};

struct CopyOutcome {
    CopyResult result = CopyResult::kFailed;
    platform::DosError cause = platform::DosError::kNone;  // the system's reason (kFailed)
    // kFailed: the cause as the failing call noted it (the system's error where
    // there was one), for words; cause above is its DOS error.
    platform::Cause noted;
    const char* step = "";    // what failed, in a few words: "reading", "writing", ...
    FileStamp written;        // kDone: the new target's date, time and size
    uint64_t hash = 0;        // kDone: the hash of the bytes copied (XXH3, as the record)
    std::string whatChanged;  // kTargetChanged/kSourceChanged: in a few words
    // kFailed: what the cause alone does not say, in a few words ("a FIFO",
    // "read-only", the journal's reason); often empty.
    std::string reason;
};

// Copies the plain file sourcePath over targetPath (both DOS paths, already
// resolved: the names as the folders spell them). Links are never followed at
// the last component on either side. journal, when given, names every new file
// before its first byte (see WriteJournal).
//
// The source is refused at once (kFailed, kAccessDenied, "opening the
// source") when it is not a plain file: a link, a FIFO, a device, a folder.
// An existing target that is read-only is refused the same way ("checking
// the target"). The progress observer hears of every block copied, by
// sourcePath. The new file is written to a temporary name beside the target
// (~KWxxxxx.TMP), or, where a folder must not be renamed into (FUSE FAT) and
// the target is new, under the target's own name, created exclusively.
// Between the last check of the target and the rename that replaces it there
// is no lock: a change in that instant is not seen.
//
// sourceHash, when given, is the hash the plan read the source with: bytes
// copied that hash otherwise are an edit made since (one that kept date and
// size, which only the bytes show), kSourceChanged, and nothing is replaced.
CopyOutcome CheckedCopy(std::string_view sourcePath, std::string_view targetPath,
                        const TargetExpectation& target, RightsRule rights, WriteJournal* journal,
                        std::optional<uint64_t> sourceHash = std::nullopt);

}  // namespace kwdll::sync
