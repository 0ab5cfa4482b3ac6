// The sync record of a briefcase: for every file synced, what both sides were
// when they last held the same bytes (each side's date, time and size) and
// those bytes' hash. It lets sync tell which side was edited since, so that
// an edit is never overwritten by the other side's.
//
// Kept in the briefcase root as a dot-name file (SQLite, record_file.h),
// which the library's walks treat as hidden and never count or clean. A
// writing command holds one transaction from Open to Commit, so a command
// that is killed (or a stick pulled) part-way leaves the previous record.
//
// One case rule: a path's row is the row of exactly that path, or, when there
// is none, a row of the same path in another case (the file renamed only in
// case); the drive letter always folds.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "briefcase/common/file_stamp.h"
#include "briefcase/sync/record_file.h"

struct sqlite3_stmt;

namespace kwdll::sync {

struct RecordedCopy {
    std::string officePath;  // full DOS path, as the office directory spells it
    FileStamp office;        // the office file when the two sides last agreed
    FileStamp briefcase;     // its copy then
    uint64_t hash = 0;       // the bytes both held (XXH3)
};

struct RecordOpenFailure {
    RecordTrouble trouble = RecordTrouble::kNone;
    std::string reason;
};

class SyncRecord {
  public:
    // Opens the record of the briefcase at dosRoot (a full DOS root). A
    // reading open of a briefcase without a record gives an empty record
    // (Exists() false); a writing one creates it. nullptr, with the trouble,
    // when the record cannot be used: damaged, foreign, newer, not a file,
    // busy past busyWait, unreadable.
    static std::unique_ptr<SyncRecord> Open(std::string_view dosRoot, RecordAccess access,
                                            std::chrono::seconds busyWait, const BusyNotice& notice,
                                            RecordOpenFailure* failure);
    ~SyncRecord();
    SyncRecord(const SyncRecord&) = delete;
    SyncRecord& operator=(const SyncRecord&) = delete;

    bool Exists() const { return db_ != nullptr; }
    // True when this open made the record: the briefcase had none.
    bool Created() const { return database_.created; }
    // The row of officePath by the case rule above; nullptr when none.
    const RecordedCopy* Find(std::string_view officePath) const;
    size_t size() const { return rows_.size(); }
    // The rows below an office folder ("C:\\WORK" or "C:"), the folder's
    // name in any case: the files sync last saw there, whatever is left of
    // them now. By path.
    std::vector<const RecordedCopy*> Below(std::string_view officeFolder) const;
    // Whether a tree was taken out from this office folder (add-tree): new
    // files and folders in it count even while it holds only folders.
    bool HoldsFolder(std::string_view officeFolder) const;
    bool PutFolder(std::string_view officeFolder, std::string* error);
    // The held folders below an office folder, as spelled.
    std::vector<std::string> FoldersBelow(std::string_view officeFolder) const;

    // Writes go into the command's transaction; false (with *error) when the
    // record cannot take them, or was opened for reading. Put replaces the
    // row of exactly copy.officePath. The error is a text, not an Outcome:
    // SQLite's own message, which no system cause stands behind.
    bool Put(const RecordedCopy& copy, std::string* error);
    bool Remove(std::string_view officePath, std::string* error);
    // Ends the command's transaction. Without it the writes are dropped.
    bool Commit(std::string* error);

  private:
    SyncRecord() = default;
    bool Upgrade(int format, std::string* error);
    bool Load(int format, std::string* error);

    RecordDatabase database_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* put_ = nullptr;  // prepared once: a tree add puts thousands of rows
    bool writing_ = false;
    std::map<std::string, RecordedCopy> rows_;        // by path, drive letter folded
    std::multimap<std::string, std::string> folded_;  // folded path -> key of rows_
    std::map<std::string, std::string> folders_;      // held folders: folded -> as spelled
};

}  // namespace kwdll::sync
